// The two hash forms of the parent's new secret answer, sent back when the
// question and answer were changed.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>
#include <string>

class KDReplyAnswer : public KDSocketStructure
{
public:
    static constexpr int Code = 207;

    KDReplyAnswer();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    std::u16string getAnswerHash() const { return answerHash; }
    std::u16string getAnswerHash256() const { return answerHash256; }
    void setAnswerHash(const std::u16string &value) { answerHash = value; }
    void setAnswerHash256(const std::u16string &value) { answerHash256 = value; }

private:
    std::u16string answerHash;
    std::u16string answerHash256;
};
