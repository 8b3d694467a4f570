// Broadcasts as the receiver reads them: one class for every type, then the
// item the controller window queues and the user name it shows. A broadcast
// read whole is written again and must read back to the same fields.
#include "FuzzSupport.h"

#include "KDBroadcast.h"
#include "KDBroadcastItem.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool sameFields(const KDBroadcast &a, const KDBroadcast &b)
{
    return a.getBroadcastType() == b.getBroadcastType() && a.getIntValue1() == b.getIntValue1()
           && a.getByteValue() == b.getByteValue() && a.getIntValue2() == b.getIntValue2()
           && a.getIntValue3() == b.getIntValue3() && a.getIntValue4() == b.getIntValue4()
           && a.getText() == b.getText() && a.getBlock() == b.getBlock()
           && a.getIntValue5() == b.getIntValue5() && a.getIntValue6() == b.getIntValue6();
}

void readBroadcast(const std::vector<char> &bytes)
{
    KDBroadcast broadcast;
    if (broadcast.fromByteArray(bytes.data(), static_cast<uint32_t>(bytes.size()))
        != KDSocketStructure::PARSE_OK)
        return;
    const KDBroadcastItem item = KDBroadcastItem::fromBroadcast(broadcast);
    // The name the screens show is read from the raw field.
    (void)item.userName();

    // The writer keeps the class's own type; give it the received one.
    KDBroadcast writer(broadcast.getBroadcastType());
    writer.setIntValue1(broadcast.getIntValue1());
    writer.setByteValue(broadcast.getByteValue());
    writer.setIntValue2(broadcast.getIntValue2());
    writer.setIntValue3(broadcast.getIntValue3());
    writer.setIntValue4(broadcast.getIntValue4());
    writer.setText(broadcast.getText());
    writer.setBlock(broadcast.getBlock());
    writer.setIntValue5(broadcast.getIntValue5());
    writer.setIntValue6(broadcast.getIntValue6());
    const char *written = writer.toByteArray();
    if (!written)
        return;
    KDBroadcast again;
    if (again.fromByteArray(written, static_cast<uint32_t>(writer.getSize()))
            != KDSocketStructure::PARSE_OK
        || !sameFields(broadcast, again)) {
        std::fprintf(stderr, "broadcast %d written again does not read back the same\n",
                     broadcast.getBroadcastType());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kdfuzz::init();
    kdfuzz::asReceivedAndRepaired(data, size, readBroadcast);
    return 0;
}
