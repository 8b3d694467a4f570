// The parent account's configuration: secret question, the two forms of the
// answer's hash with the salt of the older one, e-mail address and the
// statistics consent.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>
#include <string>

// Holds the configuration between the wire and the code that uses it: fromByteArray or the setters
// fill the members, and toByteArray or the getters hand them out. Parsing changes them only once
// the announced lengths fit the data, so a reply that is too short leaves the earlier values in
// place. The getters return copies, so changing a returned text does not change the message.
class KDReplyConfigEntry : public KDSocketStructure
{
public:
    static constexpr int Code = 206;

    KDReplyConfigEntry();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    std::u16string getQuestion() const { return question; }
    std::u16string getAnswerHash() const { return answerHash; }
    std::u16string getAnswerHash256() const { return answerHash256; }
    std::u16string getAnswerSalt() const { return answerSalt; }
    std::u16string getEmail() const { return email; }
    uint8_t getAllowStatistic() const { return allowStatistic; }

    void setQuestion(const std::u16string &value) { question = value; }
    void setAnswerHash(const std::u16string &value) { answerHash = value; }
    void setAnswerHash256(const std::u16string &value) { answerHash256 = value; }
    void setAnswerSalt(const std::u16string &value) { answerSalt = value; }
    void setEmail(const std::u16string &value) { email = value; }
    void setAllowStatistic(uint8_t value) { allowStatistic = value; }

private:
    std::u16string question;
    std::u16string answerHash;
    std::u16string answerHash256;
    std::u16string answerSalt;
    std::u16string email;
    // Sent as it stands in one byte; a reply without flag bytes does not reset it.
    uint8_t allowStatistic = 0;
};
