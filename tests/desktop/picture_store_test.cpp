#include "desktop/picture_store.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "table_pens.h"

namespace qimbo::desktop {
namespace {

// Pixmaps need a GUI application; the desktop tests run it on the offscreen platform.
void EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "picture_store_test";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives for the whole test run
}

class PictureStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }

  PictureStore store_{QString()};
};

QImage ImageOf(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

struct FamilyCase {
  int first, last;
  QSize size;
};

// Every picture family of the table with the size it is drawn at. The claim words 183-190 have no fixed size.
// From 701 on, the pictures the table's form carries itself.
constexpr std::array<FamilyCase, 48> kFamilies = {{
    {101, 102, {48, 30}},   {103, 120, {55, 31}}, {123, 125, {82, 80}},   {126, 129, {77, 77}},
    {130, 133, {70, 29}},   {134, 137, {64, 26}}, {141, 155, {50, 69}},   {156, 158, {70, 28}},
    {161, 166, {50, 56}},   {167, 176, {50, 50}}, {183, 190, {}},         {191, 200, {85, 90}},
    {201, 236, {50, 58}},   {237, 272, {59, 46}}, {273, 308, {34, 37}},   {309, 344, {59, 46}},
    {345, 380, {50, 77}},   {381, 398, {43, 24}}, {401, 410, {85, 90}},   {420, 425, {130, 102}},
    {426, 428, {215, 141}}, {430, 437, {66, 38}}, {440, 442, {93, 116}},  {445, 446, {50, 77}},
    {447, 447, {84, 27}},   {450, 451, {55, 31}}, {452, 455, {66, 38}},   {456, 457, {114, 37}},
    {500, 503, {57, 13}},   {504, 505, {50, 71}}, {506, 507, {}},         {600, 605, {24, 24}},
    {701, 701, {40, 40}},   {702, 702, {81, 38}}, {703, 703, {125, 137}}, {704, 704, {45, 26}},
    {705, 705, {48, 24}},   {706, 706, {48, 13}}, {707, 709, {81, 81}},   {710, 710, {32, 32}},
    {711, 711, {300, 60}},  {712, 712, {82, 80}}, {713, 716, {190, 86}},  {717, 717, {18, 18}},
    {718, 718, {46, 220}},  {719, 724, {16, 16}}, {725, 725, {32, 32}},   {726, 726, {21, 62}},
}};

// The glowing look of a claim button is two pixels taller than the other two.
QSize ExpectedSize(const FamilyCase& family, int id) {
  if (id >= 141 && id <= 155 && (id - 141) % 3 == 2) return {50, 71};
  return family.size;
}

TEST_F(PictureStoreTest, EveryIdOfTheFamiliesHasAPictureOfItsNaturalSize) {
  std::vector<int> expected;
  for (const FamilyCase& family : kFamilies) {
    for (int id = family.first; id <= family.last; ++id) {
      expected.push_back(id);
      const QPixmap picture = store_.Picture(id);
      ASSERT_FALSE(picture.isNull()) << "id " << id;
      const QSize size = ExpectedSize(family, id);
      if (size.isValid()) {
        EXPECT_EQ(picture.size(), size) << "id " << id;
      }
      EXPECT_EQ(PictureStore::NaturalSize(id), picture.size()) << "id " << id;
    }
  }
  const QList<int> ids = PictureStore::Ids();
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), expected) << "the families in ascending order";
}

TEST_F(PictureStoreTest, IdsWithoutAPictureAreNull) {
  // 1500 stands for the chow pictures the rule set does not have; the others fall between the families.
  for (int id : {1500, 0,   -1,  100, 121, 122, 138, 140, 159, 160, 177, 182, 399, 400,
                 411,  419, 429, 438, 439, 443, 444, 448, 449, 458, 499, 508, 599, 606}) {
    EXPECT_TRUE(store_.Picture(id).isNull()) << "id " << id;
    EXPECT_TRUE(PictureStore::NaturalSize(id).isEmpty()) << "id " << id;
    EXPECT_TRUE(store_.Scaled(id, {36, 50}).isNull()) << "id " << id;
  }
}

// Two ids with the same picture would be a word, a look or a tile a player cannot tell apart. The left and
// right seats' tiles are a half turn apart, so a face that looks the same turned over (the white dragon, four
// dots) and the face-down tile may be alike there.
TEST_F(PictureStoreTest, NoTwoIdsShareAPicture) {
  QMap<QByteArray, int> seen;
  for (int id : PictureStore::Ids()) {
    const QImage image = ImageOf(store_.Picture(id));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    const QByteArray key = hash.result();
    const int twin = seen.value(key, 0);
    const bool leftAndRight = twin >= 237 && twin <= 272 && id == twin + 72;
    EXPECT_TRUE(twin == 0 || leftAndRight) << "id " << id << " looks exactly like id " << twin;
    seen.insert(key, id);
  }
}

// The centre of the pixels of an ink, in shares of the picture's size.
template <typename IsInk>
QPointF InkCentre(const QImage& image, IsInk isInk) {
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (isInk(image.pixelColor(x, y))) sx += x, sy += y, ++n;
    }
  }
  return n == 0 ? QPointF() : QPointF(sx / n / image.width(), sy / n / image.height());
}

// The red 萬 sits below the black numeral; each seat's set turns the face so that its foot points at that
// seat.
TEST_F(PictureStoreTest, EachSetTurnsTheFacesTowardItsSeat) {
  struct Case {
    int set;
    int dx, dy;  // the side the foot of the face points to
  };
  const auto red = [](QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
  const auto black = [](QColor c) {
    return c.alpha() > 200 && c.red() < 70 && c.green() < 70 && c.blue() < 70;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{1, -1, 0}, Case{2, 0, -1}, Case{3, 1, 0}, Case{4, 0, 1}}) {
    const QImage fiveCharacters = ImageOf(store_.Picture(201 + 36 * c.set + 9 * 2 + 5 - 1));
    const QPointF foot = InkCentre(fiveCharacters, red) - InkCentre(fiveCharacters, black);
    EXPECT_GT(foot.x() * c.dx + foot.y() * c.dy, 0.15) << "set " << c.set;
    EXPECT_LT(std::abs(foot.x() * c.dy) + std::abs(foot.y() * c.dx), 0.1) << "set " << c.set;
  }
}

// The number of separate dark or red spots on a die face.
int CountPips(const QImage& image) {
  const auto isPip = [&](int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.alpha() > 200 && (c.value() < 80 || (c.red() > 150 && c.green() < 80));
  };
  std::vector<char> seen(size_t(image.width()) * size_t(image.height()), 0);
  int count = 0;
  for (int y0 = 0; y0 < image.height(); ++y0) {
    for (int x0 = 0; x0 < image.width(); ++x0) {
      if (seen[size_t(y0) * size_t(image.width()) + size_t(x0)] || !isPip(x0, y0)) continue;
      ++count;
      std::vector<QPoint> stack{{x0, y0}};
      while (!stack.empty()) {
        const QPoint q = stack.back();
        stack.pop_back();
        if (!image.rect().contains(q) || !isPip(q.x(), q.y())) continue;
        char& mark = seen[size_t(q.y()) * size_t(image.width()) + size_t(q.x())];
        if (mark) continue;
        mark = 1;
        stack.insert(stack.end(),
                     {{q.x() + 1, q.y()}, {q.x() - 1, q.y()}, {q.x(), q.y() + 1}, {q.x(), q.y() - 1}});
      }
    }
  }
  return count;
}

TEST_F(PictureStoreTest, DieFacesShowTheirNumberOfPips) {
  for (int value = 1; value <= 6; ++value) {
    EXPECT_EQ(CountPips(ImageOf(store_.Picture(160 + value))), value) << "die face " << value;
    EXPECT_EQ(CountPips(ImageOf(store_.Scaled(599 + value, {48, 48}))), value) << "small die face " << value;
  }
}

// Share of pixels where two pictures differ clearly.
double Difference(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      const int d =
          std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
      if (d > 90) ++differing;
    }
  }
  return double(differing) / (a.width() * a.height());
}

// The other seats show avatars at 70×62: any two must still differ in a good part of the picture.
TEST_F(PictureStoreTest, AvatarsAreRecognisablyDifferentAtTheSizeOfTheOtherSeats) {
  std::vector<int> avatars;
  for (int i = 0; i < 10; ++i) avatars.insert(avatars.end(), {191 + i, 401 + i});
  for (size_t i = 0; i < avatars.size(); ++i) {
    for (size_t j = i + 1; j < avatars.size(); ++j) {
      const double d = Difference(ImageOf(store_.Scaled(avatars[i], {70, 62})),
                                  ImageOf(store_.Scaled(avatars[j], {70, 62})));
      EXPECT_GT(d, 0.15) << "avatars " << avatars[i] << " and " << avatars[j];
    }
  }
}

TEST_F(PictureStoreTest, PicturesAreCachedOncePaintedAndPerScaledSize) {
  const QPixmap first = store_.Picture(352);
  EXPECT_EQ(store_.Picture(352).cacheKey(), first.cacheKey());
  const QPixmap hand = store_.Scaled(352, {48, 78});
  EXPECT_EQ(hand.size(), QSize(48, 78));
  EXPECT_EQ(store_.Scaled(352, {48, 78}).cacheKey(), hand.cacheKey());
  EXPECT_NE(store_.Scaled(352, {36, 50}).cacheKey(), hand.cacheKey());
  EXPECT_EQ(store_.Scaled(352, PictureStore::NaturalSize(352)).cacheKey(), first.cacheKey());
  EXPECT_TRUE(store_.Scaled(352, {0, 78}).isNull());
}

// A window resized again and again draws the faces at ever new sizes: the scaled pictures kept stay within
// the budget, the least recently drawn going first, and one picture larger than the whole budget is still
// drawn.
TEST(PictureStoreBudget, ScaledPicturesStayWithinTheBudgetLeastRecentlyDrawnFirst) {
  EnsureApplication();
  constexpr qsizetype kBudget = 64 * 1024;
  PictureStore store(QString(), kBudget);
  const QPixmap oldest = store.Scaled(201, {20, 30});
  const QPixmap reused = store.Scaled(202, {20, 30});
  for (int grow = 1; grow <= 40; ++grow) {
    const QSize size(20 + grow, 30 + grow);
    ASSERT_EQ(store.Scaled(201, size).size(), size);
    // Drawn at every step, so never the least recently drawn.
    ASSERT_EQ(store.Scaled(202, {20, 30}).cacheKey(), reused.cacheKey()) << "after size " << grow;
    ASSERT_LE(store.ScaledBytes(), kBudget) << "after size " << grow;
  }
  EXPECT_NE(store.Scaled(201, {20, 30}).cacheKey(), oldest.cacheKey());
  EXPECT_EQ(store.Scaled(201, {60, 70}).cacheKey(), store.Scaled(201, {60, 70}).cacheKey());

  const QPixmap huge = store.Scaled(201, {400, 400});
  EXPECT_EQ(huge.size(), QSize(400, 400));
  EXPECT_LE(store.ScaledBytes(), kBudget);
}

// A long game keeps drawing faces in new places: a picture kept must cost its pixels, neither the painting
// machinery it was made with nor a picture of the face at its natural size, which the table never showed
// (both once made the table grow a little with every hand).
TEST(PictureStoreBudget, AKeptPictureCostsLittleMoreThanItsPixels) {
  EnsureApplication();
  PictureStore store{QString()};
  // Qt's own first-use costs come first, with a picture of another family.
  ASSERT_FALSE(store.Picture(345).isNull());
  ASSERT_FALSE(store.Scaled(345, {23, 29}).isNull());
  constexpr int kPictures = 120;
  const std::size_t before = mallinfo2().uordblks;
  qsizetype pixels = 0;
  for (int i = 0; i < kPictures; ++i) {
    const QSize size(24 + i % 30, 30 + i / 30);
    pixels += qsizetype(size.width()) * size.height() * 4;
    ASSERT_FALSE(store.Scaled(201 + i % 34, size).isNull());
  }
  const std::size_t grown = mallinfo2().uordblks - before;
  EXPECT_LT(grown, std::size_t(pixels) + kPictures * 2048) << pixels << " bytes of pixels";
}

// ---------------------------------------------------------------------------------------------------------------
// Lying tiles as the table lays them over each other

// Where a set's lying tile at `size` shows its face: the pixels in which its 34 faces are not all alike.
std::vector<bool> FacePixels(PictureStore& store, int set, QSize size) {
  const std::vector<int> faces = FaceIndices();
  const QImage first = ImageOf(store.Scaled(201 + 36 * set + faces.front(), size));
  std::vector<bool> face(size_t(size.width()) * size_t(size.height()), false);
  for (int index : faces) {
    const QImage other = ImageOf(store.Scaled(201 + 36 * set + index, size));
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) {
        const QColor p = first.pixelColor(x, y), q = other.pixelColor(x, y);
        const int d =
            std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        if (d > 40) face[size_t(y) * size_t(size.width()) + size_t(x)] = true;
      }
    }
  }
  return face;
}

// Which placed picture shows at each pixel: the last one painted that is solid there.
std::vector<int> TopmostAt(PictureStore& store, QSize table, const std::vector<Placed>& placed) {
  std::vector<int> top(size_t(table.width()) * size_t(table.height()), -1);
  for (size_t i = 0; i < placed.size(); ++i) {
    const QImage picture = ImageOf(store.Scaled(placed[i].id, placed[i].rect.size()));
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QPoint at = placed[i].rect.topLeft() + QPoint(x, y);
        if (!QRect(QPoint(), table).contains(at) || picture.pixelColor(x, y).alpha() < 128) continue;
        top[size_t(at.y()) * size_t(table.width()) + size_t(at.x())] = int(i);
      }
    }
  }
  return top;
}

// Where the tiles of a pen overlap, the tile behind must show its whole face: a real tile shows its face on
// its upper surface and its thickness towards the player (and towards the middle, for a side seat), and the
// tile in front covers only that. (Full pens of neighbouring seats may run into each other; that is the
// layout's matter, so each pen is looked at alone.)
TEST_F(PictureStoreTest, EveryDiscardOfAFullPenShowsItsWholeFace) {
  for (const QSize screen : {QSize(1024, 768), QSize(800, 600)}) {
    const std::vector<Placed> pens = FullPens(screen);
    ASSERT_EQ(pens.size(), 96u) << screen.width() << "x" << screen.height();
    for (int set = 0; set < 4; ++set) {
      std::vector<Placed> pen;
      for (const Placed& tile : pens) {
        if ((tile.id - 201) / 36 == set) pen.push_back(tile);
      }
      const std::vector<int> top = TopmostAt(store_, screen, pen);
      for (size_t i = 0; i < pen.size(); ++i) {
        const QRect r = pen[i].rect;
        const std::vector<bool> face = FacePixels(store_, set, r.size());
        int hidden = 0;
        for (int y = 0; y < r.height(); ++y) {
          for (int x = 0; x < r.width(); ++x) {
            if (!face[size_t(y) * size_t(r.width()) + size_t(x)]) continue;
            if (top[size_t(r.top() + y) * size_t(screen.width()) + size_t(r.left() + x)] != int(i)) ++hidden;
          }
        }
        EXPECT_EQ(hidden, 0) << "picture " << pen[i].id << " at (" << r.x() << ", " << r.y() << ") "
                             << r.width() << "x" << r.height() << " on the " << screen.width() << "x"
                             << screen.height() << " screen";
      }
    }
  }
}

// A game folder with operator artwork.
class PictureOverrideTest : public PictureStoreTest {
 protected:
  void SetUp() override { ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("pictures"))); }

  QString PathOf(const QString& name) const { return folder_.path() + QStringLiteral("/pictures/") + name; }

  void WritePng(const QString& name, QSize size, QColor colour) const {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(PathOf(name), "PNG"));
  }

  void WriteBytes(const QString& name, const QByteArray& bytes) const {
    QFile file(PathOf(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir folder_;
  PictureStore store_{folder_.path()};
};

TEST_F(PictureOverrideTest, APngFileWinsOverThePaintedPicture) {
  WritePng(QStringLiteral("105.png"), {7, 5}, Qt::red);
  const QImage image = ImageOf(store_.Picture(105));
  EXPECT_EQ(image.size(), QSize(7, 5));
  EXPECT_EQ(image.pixelColor(3, 2), QColor(Qt::red));
  const QImage scaled = ImageOf(store_.Scaled(105, {55, 31}));
  EXPECT_EQ(scaled.size(), QSize(55, 31));
  EXPECT_EQ(scaled.pixelColor(27, 15), QColor(Qt::red));
  EXPECT_EQ(store_.Picture(106).size(), QSize(55, 31)) << "the highlighted look is still painted";
}

TEST_F(PictureOverrideTest, AGifFileWinsOverThePaintedPicture) {
  // A 1×1 GIF whose only pixel is red.
  WriteBytes(QStringLiteral("161.gif"),
             QByteArray::fromHex("47494638396101000100800000ff00000000002c00000000010001000002024401003b"));
  const QImage image = ImageOf(store_.Picture(161));
  ASSERT_EQ(image.size(), QSize(1, 1));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(PictureOverrideTest, AnUnreadableFileLeavesThePaintedPicture) {
  WriteBytes(QStringLiteral("201.png"), "not a picture");
  EXPECT_EQ(store_.Picture(201).size(), QSize(50, 58));
}

// Artwork is drawn at the table's sizes: a picture many times larger would be decoded and kept whole for
// nothing (a 4000 x 4000 file is 64 MB once decoded). It is refused from its header, with one line for the
// operator, and the painted picture stays; artwork up to four times the size is welcome.
TEST_F(PictureOverrideTest, AFarLargerFileIsRefusedAndThePaintedPictureStays) {
  WritePng(QStringLiteral("105.png"), {4000, 4000}, Qt::red);
  WritePng(QStringLiteral("106.png"), {4 * 55, 4 * 31}, Qt::blue);
  ::testing::internal::CaptureStderr();
  const QImage refused = ImageOf(store_.Picture(105));
  const QImage accepted = ImageOf(store_.Picture(106));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(refused.size(), QSize(55, 31));
  EXPECT_NE(refused.pixelColor(27, 15), QColor(Qt::red));
  EXPECT_EQ(accepted.size(), QSize(220, 124));
  EXPECT_EQ(accepted.pixelColor(100, 60), QColor(Qt::blue));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("105.png"), std::string::npos) << err;
  EXPECT_NE(err.find("4000x4000"), std::string::npos) << err;
  EXPECT_EQ(store_.Scaled(105, {110, 62}).size(), QSize(110, 62));
}

TEST_F(PictureOverrideTest, AFileCannotGiveAPictureToAnIdWithoutOne) {
  WritePng(QStringLiteral("1500.png"), {50, 71}, Qt::red);
  EXPECT_TRUE(store_.Picture(1500).isNull());
}

}  // namespace
}  // namespace qimbo::desktop
