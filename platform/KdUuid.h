// The RPC UUID functions the configuration model uses to name resources,
// over QUuid. A GUID keeps the Windows field layout; texts are the plain
// 36-character form "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" without braces.
#pragma once

#include "KdGuid.h"

#include <string>

namespace kdwin {

using UUID = GUID;
using RPC_STATUS = int32_t;

constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_INVALID_STRING_UUID = 1705;
constexpr RPC_STATUS RPC_S_UUID_LOCAL_ONLY = 1824;
constexpr RPC_STATUS RPC_S_INVALID_ARG = 87;

// A new random (version 4) identifier.
RPC_STATUS UuidCreate(UUID *uuid);
RPC_STATUS UuidCreateNil(UUID *uuid);
// Lower-case text of the identifier.
RPC_STATUS UuidToString(const UUID *uuid, std::u16string &text);
// Reads the 36-character form (either case); a null text gives the nil
// identifier. Anything else is RPC_S_INVALID_STRING_UUID and leaves uuid as
// it was.
RPC_STATUS UuidFromString(const char16_t *text, UUID *uuid);
RPC_STATUS UuidFromString(const std::u16string &text, UUID *uuid);
// -1, 0 or 1, comparing Data1, Data2 and Data3 as numbers and then the bytes
// of Data4; a null pointer stands for the nil identifier.
int UuidCompare(const UUID *a, const UUID *b, RPC_STATUS *status);
int UuidEqual(const UUID *a, const UUID *b, RPC_STATUS *status);
int UuidIsNil(const UUID *uuid, RPC_STATUS *status);

} // namespace kdwin
