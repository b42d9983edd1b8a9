#pragma once
#include <QIcon>

namespace tarnwick {

// The program's own icon: a packed crate, opened, with a wrench across it, drawn at the
// usual icon sizes.
QIcon MakeAppIcon();

}  // namespace tarnwick
