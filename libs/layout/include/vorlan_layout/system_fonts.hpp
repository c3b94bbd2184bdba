#pragma once
// The system's font configuration, read ahead of the first layout.

namespace vorlan_layout::fonts {

// Reads the system's font configuration into fontconfig's default one, once for the process:
// the first call reads it on the calling thread, and a call while it is being read waits for that
// read to end. Pango reads it before its first layout with any collection, this library's private
// ones included, and a font database of the interface reads it too: begun early on a thread of
// its own, neither waits long for it nor reads it a second time. A collection is read from its
// files meanwhile, and waits here only before its font map is made.
void read_system_configuration();

}  // namespace vorlan_layout::fonts
