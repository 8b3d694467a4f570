// Requests and replies, dispatched by the header's type as a peer's bytes
// would be. An unknown type still feeds one reader (chosen by the type), so
// every input exercises some reader's refusal road. A message read whole is
// written again and must read back: what the service accepts from us and
// what we accept from it must stay one format.
#include "FuzzSupport.h"

#include "KDReplyAddUser.h"
#include "KDReplyAnswer.h"
#include "KDReplyCategoryList.h"
#include "KDReplyConfigEntry.h"
#include "KDReplyLoadProfileHistory.h"
#include "KDReplySafeSearch.h"
#include "KDReplyTrueFalse.h"
#include "KDReplyUser.h"
#include "KDReplyUserIDList.h"
#include "KDReplyUserInfo.h"
#include "KDRequestAddPersonalList.h"
#include "KDRequestAddUser.h"
#include "KDRequestAllowCategory.h"
#include "KDRequestBroadcast.h"
#include "KDRequestCategoryList.h"
#include "KDRequestChangeEmail.h"
#include "KDRequestChangeLevel.h"
#include "KDRequestChangeLoggedUser.h"
#include "KDRequestChangePassword.h"
#include "KDRequestChangeQuestionAnswer.h"
#include "KDRequestChangeStatistic.h"
#include "KDRequestChangeUserName.h"
#include "KDRequestCheckUpdate.h"
#include "KDRequestConfigEntry.h"
#include "KDRequestDeleteUser.h"
#include "KDRequestDownloadUpdate.h"
#include "KDRequestEnableUser.h"
#include "KDRequestLoadProfileHistory.h"
#include "KDRequestModifyPlanning.h"
#include "KDRequestModifyQuota.h"
#include "KDRequestSafeSearch.h"
#include "KDRequestSetSafeSearch.h"
#include "KDRequestUser.h"
#include "KDRequestUserIDList.h"
#include "KDRequestUserInfo.h"
#include "KDRequestValidatePassword.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Maker = std::unique_ptr<KDSocketStructure> (*)();

// One plain function per message class, whose address fits Maker; each call gives a fresh object,
// so no object state passes from one reading to the next.
template<typename T>
std::unique_ptr<KDSocketStructure> make()
{
    return std::make_unique<T>();
}

struct Reader
{
    int code;
    Maker maker;
};

// The code comes from the class's own Code constant, so the table cannot pair a class with
// another's number.
template<typename T>
Reader reader()
{
    return {T::Code, &make<T>};
}

// Built on the first call and kept. The order matters for unknown types, which pick by index:
// adding or moving an entry can change the reader that a saved input of unknown type reaches. The
// table must not be empty, as its size is a divisor in dispatch().
const std::vector<Reader> &readers()
{
    static const std::vector<Reader> all = {
        reader<KDRequestAddUser>(),
        reader<KDRequestValidatePassword>(),
        reader<KDRequestAddPersonalList>(),
        reader<KDRequestAllowCategory>(),
        reader<KDRequestModifyPlanning>(),
        reader<KDRequestModifyQuota>(),
        reader<KDRequestDeleteUser>(),
        reader<KDRequestEnableUser>(),
        reader<KDRequestChangeUserName>(),
        reader<KDRequestChangePassword>(),
        reader<KDRequestChangeLevel>(),
        reader<KDRequestChangeLoggedUser>(),
        reader<KDRequestChangeEmail>(),
        reader<KDRequestChangeQuestionAnswer>(),
        reader<KDRequestConfigEntry>(),
        reader<KDRequestChangeStatistic>(),
        reader<KDRequestUserIDList>(),
        reader<KDRequestUser>(),
        reader<KDRequestUserInfo>(),
        reader<KDRequestBroadcast>(),
        reader<KDRequestSafeSearch>(),
        reader<KDRequestSetSafeSearch>(),
        reader<KDRequestCheckUpdate>(),
        reader<KDRequestDownloadUpdate>(),
        reader<KDRequestLoadProfileHistory>(),
        reader<KDRequestCategoryList>(),
        reader<KDReplyTrueFalse>(),
        reader<KDReplyConfigEntry>(),
        reader<KDReplyAnswer>(),
        reader<KDReplyAddUser>(),
        reader<KDReplyUserIDList>(),
        reader<KDReplyUser>(),
        reader<KDReplyUserInfo>(),
        reader<KDReplySafeSearch>(),
        reader<KDReplyLoadProfileHistory>(),
        reader<KDReplyCategoryList>(),
    };
    return all;
}

// The type is the four bytes from offset 28, so 32 bytes are the least that hold it. Shorter input
// uses its first byte, and empty input gives 0.
uint32_t typeOf(const std::vector<char> &bytes)
{
    if (bytes.size() < 32)
        return bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
    uint32_t type = 0;
    // Lowest byte first: 2C 01 00 00 gives 300. The uint8_t cast stops a byte above 0x7F from
    // extending its sign over the higher bits.
    for (int i = 0; i < 4; ++i)
        type |= uint32_t(static_cast<uint8_t>(bytes[28 + i])) << (8 * i);
    return type;
}

// Input the class refuses ends here quietly, as does a message that yields no bytes. Only the
// second parse result is checked; the fields are not compared.
void readOne(const Reader &r, const std::vector<char> &bytes)
{
    std::unique_ptr<KDSocketStructure> message = r.maker();
    if (message->fromByteArray(bytes.data(), static_cast<uint32_t>(bytes.size()))
        != KDSocketStructure::PARSE_OK)
        return;
    const char *written = message->toByteArray();
    if (!written)
        return;
    // A new object, so fields left from the first reading cannot hide something missing in the
    // written bytes.
    std::unique_ptr<KDSocketStructure> again = r.maker();
    const int result = again->fromByteArray(written, static_cast<uint32_t>(message->getSize()));
    if (result != KDSocketStructure::PARSE_OK) {
        std::fprintf(stderr, "message %d read whole, written again, does not read back: %d\n",
                     r.code, result);
        // libFuzzer takes the abort as a crash and keeps the input.
        std::abort();
    }
}

void dispatch(const std::vector<char> &bytes)
{
    const uint32_t type = typeOf(bytes);
    bool known = false;
    // The loop does not stop at a match, so classes sharing a code would each read the input.
    for (const Reader &r : readers()) {
        if (uint32_t(r.code) == type) {
            known = true;
            readOne(r, bytes);
        }
    }
    // With 36 readers, an unknown type 40 would go to index 4, KDRequestModifyPlanning.
    if (!known)
        readOne(readers()[type % readers().size()], bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kdfuzz::init();
    // Both forms go through dispatch(), which takes the type anew from each.
    kdfuzz::asReceivedAndRepaired(data, size, dispatch);
    return 0;
}
