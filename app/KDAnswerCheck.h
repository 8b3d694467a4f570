// The secret answer checked against the hashes the service keeps of it. The
// answer is never logged; only the verdict is.
#pragma once

#include <QString>

#include <string>

namespace KD {

class AnswerCheck
{
public:
    // The stored forms: hex SHA-256 of the answer's UTF-16LE units and NUL;
    // else Base64 SHA-1 of the same bytes followed by the Base64-decoded salt.
    // With a SHA-256 form present the older pair is not consulted.
    static bool matches(const QString &answer, const std::u16string &hash256,
                        const std::u16string &hash, const std::u16string &salt);
};

} // namespace KD
