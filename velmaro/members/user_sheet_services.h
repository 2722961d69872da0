#pragma once

namespace velmaro {

class Clock;
class QuorraApiProvider;
class UsersListProvider;

// What the member sheet and its tabs work with; each one left null is the
// program's own.
struct UserSheetServices {
    UsersListProvider *users = nullptr;
    const Clock *clock = nullptr;
    // The sending program behind "Nuovo Invio".
    QuorraApiProvider *quorra = nullptr;

    // Every null filled with the program's own.
    UserSheetServices resolved() const;
};

} // namespace velmaro
