// The two advertisement panels: which addresses they load, where the first one shows once its page has come,
// and how a page that cannot be had hides its panel (the first one for good).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/web_address.h"
#include "shell/web_panels.h"
#include "support/param_names.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

struct AddressCase {
  const char* name;
  const char* address;
  bool web;
  friend void PrintTo(const AddressCase& a, std::ostream* os) { *os << a.name; }
};

class WebAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddress, OnlyHttpAndHttpsWithAHost) {
  EXPECT_EQ(shell::IsWebAddress(GetParam().address), GetParam().web) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddress,
    ::testing::Values(AddressCase{"http", "http://ads.example/a.html", true},
                      AddressCase{"https with port", "https://ads.example:8443/x?y=1", true},
                      AddressCase{"scheme in capitals", "HTTP://ADS.EXAMPLE/", true},
                      AddressCase{"local file", "file:///etc/passwd", false},
                      AddressCase{"http without host", "http:///etc/passwd", false},
                      AddressCase{"scheme alone", "http://", false},
                      AddressCase{"script", "javascript:alert(1)", false},
                      AddressCase{"ftp", "ftp://ads.example/", false},
                      AddressCase{"look alike scheme", "httpx://ads.example/", false},
                      AddressCase{"blank before", " http://ads.example/", false},
                      AddressCase{"windows path", "C:\\ads\\a.html", false}, AddressCase{"empty", "", false}),
    [](const auto& info) { return NameOf(info.param.name); });

class WebPanels : public TableFixture {
 protected:
  void Login(const std::string& address) {
    net::CommandFrame f = Frame(18, 0, {0, 0x17, 0, 1});
    PutText(f, 16, address);
    Dispatch(f);
  }
  // The table opens with a random seat change under way.
  void SeatChange() { Dispatch(Frame(16, 0, {0, 1, 1, 0})); }
  const scene::Control& Panel(int n) { return c().scene.At(n == 1 ? "WebBrowser1" : "WebBrowser2"); }
};

TEST_F(WebPanels, FirstPanelShowsBesideTheBirdOnceItsPageHasCome) {
  Start(800, 600);
  Login("http://ads.example/a.html");
  EXPECT_EQ(fake.webPanel1.pages, std::vector<std::string>{"http://ads.example/a.html"});
  fake.webPanel1.Complete();
  const scene::Control& bird = c().scene.At("Bird");
  const scene::Control& panel = Panel(1);
  EXPECT_TRUE(panel.visible);
  // Two pixels inside the bird's corner, unscaled; the size is the layout's 82 x 80 scaled.
  EXPECT_DOUBLE_EQ(panel.x, bird.x + 2);
  EXPECT_DOUBLE_EQ(panel.y, bird.y + 2);
  EXPECT_DOUBLE_EQ(panel.w, 82 * 0.78125);
  EXPECT_GT(panel.z, bird.z);
}

// Once the first panel's page has failed, it never shows again, whatever later pages do.
TEST_F(WebPanels, FirstPanelGoneForTheRunAfterAFailedPage) {
  Start();
  Login("http://ads.example/a.html");
  fake.webPanel1.Fail();
  EXPECT_FALSE(Panel(1).visible);
  EXPECT_TRUE(c().shell.AdPanelFailed);

  fake.webPanel1.Complete();  // a late page of the same panel
  EXPECT_FALSE(Panel(1).visible);
  Login("http://ads.example/b.html");  // the hall connects the table again
  EXPECT_FALSE(Panel(1).visible);
  EXPECT_EQ(fake.webPanel1.pages.size(), 1u) << "no page is loaded for a panel that never shows";
}

// A local file (or any address not of the web) never reaches the web view: it fails as a page that cannot
// be had.
TEST_F(WebPanels, LocalFileIsRefusedAsAFailedPage) {
  Start();
  Login("file:///etc/passwd");
  EXPECT_TRUE(fake.webPanel1.pages.empty());
  EXPECT_FALSE(Panel(1).visible);
  EXPECT_TRUE(c().shell.AdPanelFailed);
}

TEST_F(WebPanels, SeatChangePanelLoadsTheGameadPageAndHidesWhenItFails) {
  Start();
  Login("http://ads.example/a.html");
  SeatChange();
  EXPECT_EQ(fake.webPanel2.pages, std::vector<std::string>{"http://ads.example/a.html.gamead"});
  EXPECT_TRUE(Panel(2).visible);
  fake.webPanel2.Fail();
  EXPECT_FALSE(Panel(2).visible);
  EXPECT_FALSE(c().shell.AdPanelFailed) << "only the first panel's failure is for good";
  SeatChange();
  EXPECT_TRUE(Panel(2).visible);
}

// A table whose server names no advertisement never wakes the web view.
TEST_F(WebPanels, NoAddressNoPageAndNoPanel) {
  Start();
  Login("");
  SeatChange();
  EXPECT_TRUE(fake.webPanel1.pages.empty());
  EXPECT_TRUE(fake.webPanel2.pages.empty());
  EXPECT_FALSE(Panel(1).visible);
  EXPECT_FALSE(Panel(2).visible);
}

}  // namespace
}  // namespace qimbo::testing
