#pragma once
// The printable pages of a typeset document: every row of every page as a
// placed paragraph with its lines as shown, for writers of page-faithful
// formats that do not depend on the layout library.
#include <vorlan_core/print.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_layout/document.hpp>

namespace vorlan_layout::print {

// `script` must be the one `document` was typeset from: its blocks give the
// element kinds. Rows whose lines lie outside their paragraph, and block rows
// whose block the script lacks, are left out. Reads only plain data: any
// thread that holds the document may call it.
vorlan_core::print::Print print(const typeset::Document& document,
                                const vorlan_core::script::Script& script);

}  // namespace vorlan_layout::print
