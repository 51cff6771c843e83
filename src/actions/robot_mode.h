#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::actions {

// Switches the computer player on or off. While it is on, every own decision is handed to the robot as soon
// as its countdown has run: the countdown restored after an action is 0 (off: the usual 8 seconds), and the
// login reply and the hand's start countdown shorten theirs too, reading the flag themselves.
void SetRobotMode(Client& c, bool on);

// The computer player plays this seat from the start, for unattended tables and tests: robot mode now, and
// switched on again as the hidden chat phrase does once the login is accepted, so the robot acts at the next
// second of every turn rather than at the login reply's robot time.
void SeatRobotFromStart(Client& c);

}  // namespace qimbo::actions
