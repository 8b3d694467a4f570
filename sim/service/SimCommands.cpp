/*
 * Turns one typed line into an action on the running simulator. The line is cut into words, the
 * first word picks the command, and the others are checked before anything is changed or sent.
 * Broadcasts go straight out through the ServiceSimulator, while echo and update change settings
 * that the SimServiceModel uses when it answers later requests. All outcomes leave through
 * answer(), which sets the reply text and the result together.
 */
#include "SimCommands.h"

#include "ServiceSimulator.h"
#include "SimBroadcastWriter.h"
#include "SimServiceModel.h"

#include <QStringList>

namespace kdsim {

namespace {

const char Usage[] = "commands: broadcast TYPE [INTVALUE1 [TEXT...]] | echo on|off | clients"
                     " | update RESULT [VERSION] | help";

bool answer(QString *reply, const QString &text, bool result)
{
    if (reply)
        *reply = text;
    return result;
}

} // namespace

bool runCommand(const QString &line, ServiceSimulator &simulator, SimServiceModel &model,
                QString *reply)
{
    // Runs of white space count as one separator, so TEXT reaches the message with single spaces
    // whatever was typed.
    const QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return answer(reply, QString(), false);
    const QString command = words.at(0).toLower();
    if (command == "help")
        return answer(reply, Usage, true);
    if (command == "clients" && words.size() == 1) {
        // A broadcast reaches only the listeners connected when it is sent.
        return answer(reply,
                      QString("clients: broadcast %1, request %2")
                          .arg(simulator.broadcastClientCount())
                          .arg(simulator.requestClientCount()),
                      true);
    }
    if (command == "echo" && words.size() == 2 && (words.at(1) == "on" || words.at(1) == "off")) {
        model.setEchoBroadcasts(words.at(1) == "on");
        return answer(reply, "echo " + words.at(1), true);
    }
    if (command == "update" && (words.size() == 2 || words.size() == 3)) {
        // What the next check (139) answers by its broadcast 423.
        bool ok = false;
        const int result = words.at(1).toInt(&ok);
        if (!ok)
            return answer(reply, "RESULT must be a number (1 up to date, 2 new version, 3 error)",
                          false);
        // The whole update record is read, changed and put back, so its delays and download
        // settings survive. Without a VERSION, value(2) is empty and clears the text left by an
        // earlier command.
        SimUpdate update = model.update();
        update.checkResult = result;
        update.versionText = words.value(2).toStdU16String();
        model.setUpdate(update);
        return answer(reply, QString("update check answers %1 %2").arg(result).arg(words.value(2)),
                      true);
    }
    if (command == "broadcast" && words.size() >= 2) {
        bool ok = false;
        const int type = words.at(1).toInt(&ok);
        // The same two ranges that the model accepts for request 128.
        if (!ok || !((type >= 400 && type <= 423) || (type >= 500 && type <= 513)))
            return answer(reply, "broadcast types are 400 to 423 and 500 to 513", false);
        BroadcastFields fields;
        if (words.size() >= 3) {
            fields.intValue1 = words.at(2).toInt(&ok);
            if (!ok)
                return answer(reply, "INTVALUE1 must be a number", false);
        }
        // TEXT starts at the fourth word: "broadcast 408 5 a b" gives intValue1 5 and the text "a
        // b".
        if (words.size() >= 4)
            fields.text = words.mid(3).join(' ').toStdU16String();
        simulator.sendBroadcast(broadcastMessage(type, fields));
        return answer(reply, QString("broadcast %1 sent").arg(type), true);
    }
    return answer(reply, Usage, false);
}

} // namespace kdsim
