#pragma once

namespace qimbo::scene {
class Scene;
}

namespace qimbo::table {

// Creates every control of the table window, hidden and unplaced; the layout places them.
void CreateControls(scene::Scene& s);

}  // namespace qimbo::table
