#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::results {

// The game record: every finished hand's settlement sheet, kept in the data folder while the player sits at
// the table, so that the hero board can bring back any earlier hand's sheet.

// Writes the score board as it stands into the section of `hand`: the names and avatars of the hand's seats,
// every line of the eight lists and the colours of the four detail columns. The file is replaced whole (see
// `platform::ReplaceFile`), so a failed write leaves the hands saved before it. A failure is reported on
// standard error and play goes on.
void SaveHandRecord(Client& c, int hand);

// Fills the score board from the section of `hand`; hand 0 (and a hand not in the record) changes nothing. A
// damaged record file is reported on standard error, once per reading, and changes nothing either.
void LoadHandRecord(Client& c, int hand);

// Leaving the table: the record goes with it, so the next table starts again at hand 1.
void DeleteHandRecords(Client& c);

}  // namespace qimbo::results
