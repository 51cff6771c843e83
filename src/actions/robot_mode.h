#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::actions {

// Switches the computer player on or off. While it is on, every own decision is handed to the robot as soon
// as its countdown has run: the countdown restored after an action is 0 (off: the usual 8 seconds), and the
// login reply and the hand's start countdown shorten theirs too, reading the flag themselves.
void SetRobotMode(Client& c, bool on);

}  // namespace qimbo::actions
