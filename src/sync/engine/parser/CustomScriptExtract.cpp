/*
 * Fills a structure from DDL, either from script files or from a text passed in. SetDBStructure
 * has to come first, because it makes the parser that is bound to the container of that structure.
 * ExtractDatabase then clears the structure, loads each file as a list of lines and hands the
 * lines to the parser; ExtractText does the same for a given text. FinishParse runs only when the
 * parser holds no error. Otherwise the first error, with its place, is stored on the structure as
 * the reason why it is incomplete.
 */
#include "sync/engine/parser/CustomScriptExtract.h"

#include "sync/engine/CustomDBStructure.h"
#include "sync/engine/MsgManager.h"
#include "sync/engine/Objs.h"
#include "sync/engine/parser/CustomSQLParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

void expandName(const QString& name, QStringList& list)
{
    if (name.isEmpty())
        return;
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString dirPart = cut >= 0 ? name.left(cut + 1) : QString();
    const QString pattern = name.mid(cut + 1);
    if (pattern.isEmpty())
        return;
    QDir dir(dirPart.isEmpty() ? QStringLiteral(".") : dirPart);
    // Files only (a folder is no script); sorted by name so that runs repeat.
    const QStringList entries = dir.entryList(QStringList{pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& e : entries)
        list.append(dirPart + e);
}

/// The first error of a message list with what was being read and its place, for the structure
/// a failed read leaves incomplete.
QString firstError(const TMsgManager* msgs, const QString& fallback)
{
    if (msgs)
        for (const TMsgData* m : msgs->Messages())
            if (m && m->MsgType == mt_Err) {
                QString place = m->PosY <= 0 ? QString() : QStringLiteral("line %1, column %2").arg(m->PosY).arg(m->PosX);
                if (!place.isEmpty() && !m->FileName.isEmpty())
                    place = m->FileName + QStringLiteral(", ") + place;
                if (!m->Construct.isEmpty())
                    place = place.isEmpty() ? m->Construct : m->Construct + QStringLiteral("; ") + place;
                return place.isEmpty() ? m->Msg : m->Msg + QStringLiteral(" (") + place + QLatin1Char(')');
            }
    return fallback;
}

} // namespace

TCustomScriptExtract::TCustomScriptExtract(QObject* aOwner)
    : TCustomExtract(aOwner)
{
    fProgressMaxValue = 20;
    fProgressValue = 0;
}

TCustomScriptExtract::~TCustomScriptExtract() = default;

// Replaces the list. The form with several names needs a leading double quote and a blank
// somewhere in the text; any other text is taken as one name or pattern, blanks included.
void TCustomScriptExtract::SplitFileNames(const QString& text, QStringList& list)
{
    list.clear();
    if (text.isEmpty())
        return;
    if (text.startsWith(QLatin1Char('"')) && text.contains(QLatin1Char(' '))) {
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype open = text.indexOf(QLatin1Char('"'), i);
            if (open < 0)
                break;
            // A name whose closing quote is missing runs to the end of the text, which also ends
            // the loop.
            qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
            if (close < 0)
                close = text.size();
            expandName(text.mid(open + 1, close - open - 1), list);
            i = close + 1;
        }
        return;
    }
    QString name = text;
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    expandName(name, list);
}

QString TCustomScriptExtract::JoinFileNames(const QStringList& list)
{
    QStringList quoted;
    for (const QString& n : list)
        quoted.append(QLatin1Char('"') + n + QLatin1Char('"'));
    return quoted.join(QLatin1Char(' '));
}

void TCustomScriptExtract::SetScriptFileName(const QString& v)
{
    fScriptFileName = v;
    SplitFileNames(v, fScriptFileNames);
}

// The names are stored as given, without a directory search, so a missing file stays in the list
// and ExtractDatabase can report it.
void TCustomScriptExtract::SetScriptFileNames(const QStringList& v)
{
    fScriptFileNames = v;
    fScriptFileName = JoinFileNames(v);
}

void TCustomScriptExtract::SetDBStructure(TCustomDBStructure* value)
{
    // The parser was made for the container of the previous structure, so it goes before the
    // structure changes. CreateParser also shows a message when it still finds one.
    fParser.reset();
    TCustomExtract::SetDBStructure(value);
    if (fStructure) {
        CreateParser();
        if (fParser) {
            // Handlers already set on the extractor reach the new parser here; a later change of
            // the error handler is passed on by SetOnErrorMessage.
            fParser->OnErrorMessage = fOnErrorMessage;
            fParser->OnLogNextLine = OnLogNextLine;
            fParser->OnDebugMessage = OnDebugMessage;
            fParser->OnProgressUpdate = OnProgressUpdate;
        }
    }
}

void TCustomScriptExtract::SetOnErrorMessage(const TErrorMessageEvent& v)
{
    fOnErrorMessage = v;
    if (fParser)
        fParser->OnErrorMessage = v;
}

TMsgManager* TCustomScriptExtract::GetMsgManager() const
{
    return fParser ? fParser->MsgManager() : nullptr;
}

void TCustomScriptExtract::CreateParser()
{
    if (fParser)
        EngineShowMessage(QStringLiteral("fParser <> nil (TMSSQLScriptExtract)"));
    TObjs* objs = fStructure ? dynamic_cast<TObjs*>(fStructure->Objs()) : nullptr;
    fParser = std::make_unique<TCustomParser>(objs);
}

void TCustomScriptExtract::FinishParse(bool fromFiles)
{
    TObjs* objs = fStructure ? dynamic_cast<TObjs*>(fStructure->Objs()) : nullptr;
    if (auto* sql = dynamic_cast<TCustomSQLParser*>(fParser.get()); sql && objs) {
        for (int i = 0; i < objs->Dmn.Count(); ++i) {
            if (fromFiles)
                sql->ParseObjBody(objs->Dmn.Objects(i));
            else
                sql->ParseObjTxt(objs->Dmn.Objects(i));
        }
    }
    // Linking comes after the last file, so that a foreign key in one file can find its table in
    // another.
    fParser->Link_Depend();
}

bool TCustomScriptExtract::ExtractDatabase()
{
    fMsgMngr->Clear();
    if (!fStructure || !fParser) {
        DoErrorMessage(QStringLiteral("DBStructure not assigned. (") + ClassName() + QStringLiteral(") ") + objectName());
        return false;
    }
    bool answer = true;
    fStructure->Clear();
    TCustomObjs* objs = fStructure->Objs();
    objs->ExtractFrom = efScript;
    fScript.clear();
    // The parser's list is cleared once, before the loop, so errors add up over all files.
    fParser->MsgManager()->Clear();
    objs->SetDatabaseType(fDatabaseType);
    BeforeParse();
    if (fScriptFileNames.isEmpty()) {
        DoErrorMessage(QStringLiteral("ScriptFileName(s) is empty. (") + ClassName() + QStringLiteral(") ") + objectName());
        fStructure->SetExtractError(QStringLiteral("ScriptFileName(s) is empty."));
        return false;
    }
    for (const QString& name : std::as_const(fScriptFileNames)) {
        bool loaded = false;
        fScript.clear();
        if (OnLoadScript) {
            OnLoadScript(this, name, fScript, loaded);
        } else if (!QFileInfo::exists(name)) {
            DoErrorMessage(QStringLiteral("File not found: ") + name);
            answer = false;
            // The remaining files are still read, so one run reports every missing file.
            continue;
        } else {
            QFile f(name);
            if (f.open(QIODevice::ReadOnly)) {
                QByteArray bytes = f.readAll();
                QString text;
                // The byte order mark goes before decoding, or it would stand as a character
                // before the first statement.
                if (bytes.startsWith("\xEF\xBB\xBF"))
                    bytes.remove(0, 3);
                auto decoder = QStringDecoder(QStringDecoder::Utf8);
                text = decoder(bytes);
                if (decoder.hasError())
                    text = QString::fromLatin1(bytes); // not UTF-8: read as Latin-1
                // Splitting at the line feed and then dropping a trailing carriage return gives
                // the same lines for both kinds of line end.
                fScript = text.split(QLatin1Char('\n'));
                for (QString& l : fScript)
                    if (l.endsWith(QLatin1Char('\r')))
                        l.chop(1);
                loaded = true;
            } else {
                DoErrorMessage(f.errorString());
            }
        }
        if (loaded) {
            // Set before the parse, so that messages name the file they come from.
            fParser->SetScriptFileName(name);
            // The parser takes the lines over: a large script file is held once.
            fParser->ParseScript(std::move(fScript), dynamic_cast<TObjs*>(objs));
            fScript.clear();
        } else {
            DoErrorMessage(QStringLiteral("Script not load: ") + name);
            answer = false; // a side with a file missing is no complete side
        }
        answer = answer && !fParser->MsgManager()->IsErr();
    }
    // On failure the parser's first error wins, then the extractor's own (a missing file, for
    // example), then the fixed text.
    if (answer)
        FinishParse(true);
    else
        fStructure->SetExtractError(firstError(fParser->MsgManager(), firstError(fMsgMngr.get(), QStringLiteral("Script not load."))));
    return answer;
}

bool TCustomScriptExtract::ExtractDatabase(const QStringList& AScript)
{
    return ExtractText([&](TObjs* objs) { fParser->ParseScript(AScript, objs); });
}

bool TCustomScriptExtract::ExtractDatabase(QStringList&& AScript)
{
    // The lines can be moved out inside the lambda because ExtractText calls it once.
    return ExtractText([&](TObjs* objs) { fParser->ParseScript(std::move(AScript), objs); });
}

// Shared by both text overloads, which differ only in how the lines reach the parser. Without a
// structure or parser it returns false and leaves no message.
bool TCustomScriptExtract::ExtractText(const std::function<void(TObjs*)>& parse)
{
    if (!fStructure || !fParser)
        return false;
    fStructure->Clear();
    TCustomObjs* objs = fStructure->Objs();
    objs->ExtractFrom = efScript;
    fParser->MsgManager()->Clear();
    fParser->SetScriptFileName(fScriptFileName);
    objs->SetDatabaseType(fDatabaseType);
    BeforeParse();
    parse(dynamic_cast<TObjs*>(objs));
    if (!fParser->MsgManager()->IsErr())
        FinishParse(false);
    else
        fStructure->SetExtractError(firstError(fParser->MsgManager(), QString()));
    return !fParser->MsgManager()->IsErr();
}
