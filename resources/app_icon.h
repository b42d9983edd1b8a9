#pragma once
#include <QIcon>
#include <QImage>

namespace tarnwick {

// The program's own icon: a packed crate, opened, with a wrench across it, drawn at the
// usual icon sizes.
QIcon MakeAppIcon();
// The icon drawn at `size` × `size` pixels, for the icon files of the desktop.
QImage AppIconImage(int size);

}  // namespace tarnwick
