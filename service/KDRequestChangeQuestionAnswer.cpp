#include "KDRequestChangeQuestionAnswer.h"

KDRequestChangeQuestionAnswer::KDRequestChangeQuestionAnswer() : KDSocketStructure(Code) {}

char *KDRequestChangeQuestionAnswer::toByteArray()
{
    KD::Wire::Writer w = startMessage(160 + textBytes(question) + textBytes(answer));
    if (!w.isValid())
        return nullptr;
    w.i32(static_cast<int32_t>(textBytes(question)));
    w.units(question);
    w.i32(static_cast<int32_t>(textBytes(answer)));
    w.units(answer);
    return getBuffer();
}

int KDRequestChangeQuestionAnswer::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(4))
        return PARSE_TOO_SHORT;
    const uint32_t questionBytes = r.u32();
    if (!r.has(questionBytes))
        return PARSE_TOO_SHORT;
    std::u16string readQuestion = r.units(questionBytes);
    if (!r.has(4))
        return PARSE_TOO_SHORT;
    const uint32_t answerBytes = r.u32();
    if (!r.has(answerBytes))
        return PARSE_TOO_SHORT;
    std::u16string readAnswer = r.units(answerBytes);
    question = std::move(readQuestion);
    answer = std::move(readAnswer);
    return PARSE_OK;
}
