#pragma once
// The system's font configuration, read ahead of the first layout.

namespace vorlan_layout::fonts {

// Reads the system's font configuration into fontconfig's default one, on the calling thread, if
// nothing has yet. Pango waits for it before its first layout with any collection, this library's
// private ones included, and a font database of the interface reads it too; begun early on a
// thread of its own, neither waits for it nor reads it a second time.
void read_system_configuration();

}  // namespace vorlan_layout::fonts
