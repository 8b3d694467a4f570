/*
 * Replaces the label's whole style sheet on each colour call, so the text colour and the frame
 * colour do not add up on one label.
 */
#include "KDVerdictLooks.h"

#include "KDLanguage.h"
#include "KDLooks.h"
#include "KDStyle.h"

#include <QLabel>

QString KDVerdictLooks::text(const QString &key)
{
    return key.isEmpty() ? QString() : KDLanguage::getInstance()->getCommonText(key);
}

void KDVerdictLooks::setTextColour(QLabel *label, int paletteIndex)
{
    // The selector needs the label's object name to be set before this call.
    label->setStyleSheet(KD::textColour(QStringLiteral("QLabel#") + label->objectName(),
                                        KD::paletteText(paletteIndex)));
}

void KDVerdictLooks::setFrameColour(QLabel *label, int paletteIndex)
{
    label->setStyleSheet(KD::backgroundColour(QStringLiteral("QLabel#") + label->objectName(),
                                              KD::paletteText(paletteIndex)));
}
