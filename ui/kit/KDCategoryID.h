// The id of a web category (below 100) or of a category group (100 and
// above), as the category widgets carry it in their signals.
#pragma once

#include <QMetaType>

// The code tables define the type with its log-line form; a build without
// them gets the same type here.
#if __has_include("KDCodeTables.h")
#include "KDCodeTables.h"
#else
#include <cstdint>
namespace KD {
enum CategoryID : int32_t {};
} // namespace KD
#endif

Q_DECLARE_METATYPE(KD::CategoryID)
