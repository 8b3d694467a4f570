// Changes the parent's secret question and its answer.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>
#include <string>

// Both texts travel in each request, so changing only one still means setting the other.
class KDRequestChangeQuestionAnswer : public KDSocketStructure
{
public:
    static constexpr int Code = 120;

    KDRequestChangeQuestionAnswer();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    // Replaces the text held here; nothing is sent until toByteArray builds the message.
    void setQuestion(const std::u16string &value) { question = value; }
    std::u16string getQuestion() const { return question; }
    void setAnswer(const std::u16string &value) { answer = value; }
    std::u16string getAnswer() const { return answer; }

private:
    std::u16string question;
    std::u16string answer;
};
