// Feeding request messages to the simulated service's model and reading its
// answers back, for the simulator's own tests.
#pragma once

#include "SimServiceModel.h"

#include "KDSocketHeader.h"
#include "KDSocketStructure.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <string>

namespace kdtest {

// Secrets of the seed family and of the tests. They are named so that a
// failing assertion prints the name, never the secret.
inline const std::u16string ParentPassword = u"Parent1";
inline const std::u16string TomPassword = u"abcd";
inline const std::u16string NewParentPassword = u"Nouveau1";
inline const std::u16string WrongPassword = u"parent1";

template<class Message>
QByteArray wire(Message &message)
{
    const char *bytes = message.toByteArray();
    return bytes ? QByteArray(bytes, message.getSize()) : QByteArray();
}

// A family file of sim/fixtures in the source tree.
inline QString fixturePath(const char *name)
{
    return QString::fromUtf8(KD_FIXTURES_DIR "/") + QString::fromUtf8(name);
}

// The model's answer to a request built with the message classes.
template<class Request>
kdsim::SimAnswer ask(kdsim::SimServiceModel &model, Request &request, int connectionId = 1)
{
    return model.answer(wire(request), connectionId);
}

template<class Reply>
int parseInto(Reply &reply, const QByteArray &bytes)
{
    return reply.fromByteArray(bytes.constData(), uint32_t(bytes.size()));
}

inline uint32_t le32(const QByteArray &bytes, int offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes.at(offset + i))) << (8 * i);
    return value;
}

inline KDSocketHeader headerOf(const QByteArray &bytes)
{
    KDSocketHeader header;
    header.clear();
    if (bytes.size() >= int(KDSocketHeader::Size))
        header.fromBytes(reinterpret_cast<const uint8_t *>(bytes.constData()));
    return header;
}

// The result byte of a 200 reply; -1 when the reply is not one.
inline int trueFalseOf(const kdsim::SimAnswer &answer)
{
    if (!answer.hasReply || answer.reply.size() != 153 || headerOf(answer.reply).type != 200)
        return -1;
    return uint8_t(answer.reply.at(152));
}

// The type of the answer's i-th broadcast; 0 when there is none.
inline uint32_t broadcastType(const kdsim::SimAnswer &answer, int i = 0)
{
    if (i < 0 || i >= answer.broadcasts.size())
        return 0;
    return headerOf(answer.broadcasts.at(i).message).type;
}

// Little-endian UTF-16 bytes of a text, for searching raw messages.
inline QByteArray utf16(const std::u16string &text)
{
    QByteArray bytes;
    for (char16_t unit : text) {
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

} // namespace kdtest
