// The process-wide store of the screens' texts. The texts live in one XML
// document compiled into the program; they are loaded once at start-up and
// looked up by group (a screen's object name, or "KDCommonStrings") and key.
// A missing text is never an error: the answer is an empty string.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class KDLanguage : public QObject
{
    Q_OBJECT

public:
    static KDLanguage *getInstance();

    // Empties the table and fills it from the language's document. False only
    // when the document is malformed; a document that cannot be opened leaves
    // the table empty and still answers true.
    bool loadAllText();

    QString getCommonText(const QString &key) const;
    QString getText(const QString &group, const QString &key) const;

    // Set by the start-up code just before loading.
    QString language;

private:
    KDLanguage();

    // A group name may occur more than once; the entry stored last is found
    // first, and a key it lacks is still found in an older entry.
    QMultiMap<QString, QMap<QString, QString>> texts;
};

namespace KD {
// The common text of a key the code names.
QString commonText(const char *key);

namespace testing {
// Makes loadAllText read path instead of the language's document; an empty
// path restores the normal source.
void setLanguageSource(const QString &path);
} // namespace testing
} // namespace KD
