/*
 * Carries two texts, question first; swapping them in just one of the methods would exchange
 * question and answer.
 */
#include "KDRequestChangeQuestionAnswer.h"

KDRequestChangeQuestionAnswer::KDRequestChangeQuestionAnswer() : KDSocketStructure(Code) {}

char *KDRequestChangeQuestionAnswer::toByteArray()
{
    return writeFields({question, answer});
}

int KDRequestChangeQuestionAnswer::fromByteArray(const char *data, uint32_t count)
{
    return readFields(data, count, {question, answer});
}
