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
    std::u16string readQuestion;
    if (!r.sizedUnits(readQuestion))
        return PARSE_TOO_SHORT;
    std::u16string readAnswer;
    if (!r.sizedUnits(readAnswer))
        return PARSE_TOO_SHORT;
    question = std::move(readQuestion);
    answer = std::move(readAnswer);
    return PARSE_OK;
}
