#include "SimBroadcastWriter.h"

#include "KDSocketStructure.h"

#include <algorithm>

namespace kdsim {

namespace {

// Writes the one broadcast layout for any type; the receiving side has its
// own class, this one only serves the simulated service.
class BroadcastMessage : public KDSocketStructure
{
public:
    BroadcastMessage(int type, const BroadcastFields &fields)
        : KDSocketStructure(type), fields(fields)
    {
        // The header carries at most 31 units and a NUL.
        const std::u16string name = fields.headerName.substr(0, 31);
        setName(name.c_str());
    }

    int fromByteArray(const char *, uint32_t) override { return PARSE_BAD_DATA; }

    char *toByteArray() override
    {
        const uint64_t textSize = textBytes(fields.text);
        KD::Wire::Writer w = startMessage(221 + textSize);
        if (!w.isValid())
            return nullptr;
        w.i32(fields.intValue1);
        w.u8(fields.byteValue);
        w.i32(fields.intValue2);
        w.i32(fields.intValue3);
        w.i32(fields.intValue4);
        w.u32(static_cast<uint32_t>(textSize));
        w.units(fields.text);
        w.bytes(fields.block.data(), fields.block.size());
        w.i32(fields.intValue5);
        w.i32(fields.intValue6);
        return getBuffer();
    }

private:
    BroadcastFields fields;
};

} // namespace

void setUserName(BroadcastFields &fields, const std::u16string &name)
{
    uint8_t bytes[44] = {};
    const size_t units = std::min<size_t>(name.size(), 21);
    for (size_t i = 0; i < units; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(name[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    std::copy(bytes, bytes + 40, fields.block.begin());
    uint32_t last = 0;
    for (int i = 0; i < 4; ++i)
        last |= uint32_t(bytes[40 + i]) << (8 * i);
    fields.intValue5 = static_cast<int32_t>(last);
}

QByteArray broadcastMessage(int type, const BroadcastFields &fields)
{
    BroadcastMessage message(type, fields);
    const char *bytes = message.toByteArray();
    if (!bytes)
        return QByteArray();
    return QByteArray(bytes, message.getSize());
}

} // namespace kdsim
