#pragma once
// The comparison engine's shared vocabulary: enumerations with fixed ordinals, sets, event
// signatures and the small text helpers that depend on the database type.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QObject;
class TDbObj;
class TStatement;

/// Server type of a structure, statement list or connection (ordinals are fixed).
enum TDatabaseType : uint8_t {
    dbAbstract, dbInterBase, dbSybaseASA, dbMySQL, dbOracle, dbMSSQL, dbPostgreSQL, dbDB2,
    dbSybaseASE, dbPervasiveSQL, dbMSAccess, dbParadox, dbDBASE, dbCustomOLEDB
};
using TDatabaseSetType = uint16_t; ///< bit = ordinal of TDatabaseType

/// Data-access adapter behind an engine connection.
enum TconnectionType : uint8_t {
    cnAbstract, cnIBX, cnFIB, cnIBO, cnADO, cnZEOS, cnBDE, cnDBX, cnAnyDAC, cnUIB, cnODAC, cnSAVCL,
    cnMyDAC, cnPostgresDAC, cnIBDAC
};
using TConnectionSetType = uint16_t;

/// Connection protocol of the connection options.
enum TDBCProtocol : uint8_t { ptTCP, ptSPX, ptNamedPipe, ptLocal };

/// Kinds of object a comparison may cover; the ordinal is the bit number in TCmpObjSetType.
enum TCmpObjType : uint8_t {
    coDomain, coFunction, coGenerator, coException, coTable, coView, coProcedure, coTrigger,
    coIndex, coRole, coGrant, coRoleGrant, coUserGrant, coObjGrant, coPrimaryKey, coForeignKey,
    coUnique, coCheck, coRule, coDefault, coCtrDefault, coPackage, coDescription
};
using TCmpObjSetType = uint32_t;
constexpr TCmpObjSetType cmpAllObjects = 0x7FFFFF; ///< all 23 kinds
/// The one-member set of a kind.
constexpr TCmpObjSetType coBit(TCmpObjType t) { return TCmpObjSetType(1) << t; }
/// True when the set holds the kind.
constexpr bool coIn(TCmpObjSetType s, TCmpObjType t) { return (s & coBit(t)) != 0; }

enum TCompareRoleType : uint8_t { crUnknownRole, crMasterRole, crTargetRole };
enum TExtractFromType : uint8_t { efUnknown, efDatabase, efScript };

/// Type of a statement in a statement list.
enum TStatType : uint8_t {
    stConnect, stReconnect, stCreateDb, stSet, stSetBlobFile, st_Commit, stStatement, stComment,
    stProcedure, stTrigger, stSetNames, stCharSet, stSqlDialect, stDescription, stSelect, stInsert,
    stUpdate, stDelete, stExecuteBlock, stPackage
};

/// Kind of a schema object (66 values, ordinals 0 to 65).
enum TDbObject : uint8_t {
    dboUnknown, dboTable, dboProcedure, dboTrigger, dboFunction, dboException, dboIndex, dboDomain,
    dboView, dboGenerator, dboEvent, dboField, dboParam, dboDatabase, dboConstraint, dboPKey,
    dboFKey, dboUnique, dboCheck, dboReferences, dboCtrDefault, dboRole, dboGrant, dboRule,
    dboDefault, dboPackage, dboPublication, dboSchema, dboOperator, dboOperatorClass,
    dboConversion, dboUser, dboUserGroup, dboValidation, dboExprIndex, dboCount, dboComputed,
    dboDepend, dboPrkList, dboFrkList, dboUnqList, dboChkList, dboDefList, dboRefList, dboIdxList,
    dboExcList, dboRolList, dboGntList, dboCdfList, dboPrcList, dboTrgList, dboFncList,
    dboRulList, dboGnrList, dboPkgList, dboDmnList, dboViwList, dboFldList, dboTblLIst,
    dboPblList, dboOprList, dboOpcList, dboCnvList, dboEvtList, dboUseInList, dboUseOfList
};

/// What a statement does to its object.
enum TDbOperation : uint8_t {
    odbUnknown, odbCreate, odbAlter, odbDrop, odbEmpty, odbRestore, odbEmptyCreate, odbEmptyDrop,
    odbSet, odbCommit, odbComment, odbDescription, odbInsert, odbUpdate, odbDelete
};

/// Kind of a table constraint.
enum TConstraintType : uint8_t {
    ctPKey, ctUnique, ctFKey, ctCheck, ctKey, ctDefault, ctNotNull, ctReferences
};
using TConstraintSetType = uint8_t; ///< bit = ordinal of TConstraintType
constexpr TConstraintSetType ctBit(TConstraintType t) { return TConstraintSetType(1u << t); }

enum TMsgType : uint8_t { mt_Inf, mt_Wrn, mt_Err };
enum TUpdateDescriptionType : uint8_t { udSysTables, udDescribe, udComment };
enum TIdentQuoteType : uint8_t { iqAutoQuote, iqNoneQuote, iqSingleQuote, iqDoubleQuote, iqBrackQuote };

// Vocabulary of other dialects (declared, unused on the MySQL paths).
enum TParamInOutType : uint8_t { ioUnknown, ioIn, ioOut, ioInout };
enum TTblOnCommit : uint8_t { tocUnknown, tocDelete, tocPreserve };
enum TOracleDataType : uint8_t { odUnknown, odSimple, odObject, odVArray, odAsTable, odIsTable };
enum TASASQLDialect : uint8_t { asaSybaseSQL, asaTransactSQL };
enum TGrantPrivilege : uint8_t {
    gntAll, gntInsert, gntUpdate, gntDelete, gntSelect, gntExecute, gntReferences, gntAlter,
    gntCreateDatabaseLink, gntCreateSequence, gntCreateSession, gntCreateTrigger,
    gntCreateProcedure, gntCreateType, gntCreateSynonym, gntCreatePublicSynonym, gntDropSynonym,
    gntDropPublicSynonym, gntCreateTable, gntCreateView, gntCreateIndexType, gntCreateRule,
    gntCreateDefault, gntCreateFunction, gntCreateDatabase, gntBackupDatabase, gntBackupLog,
    gntDumpDatabase, gntDumpTransaction, gntViewAnyDatabase, gntTruncateTable,
    gntUpdateStatistics, gntDeleteStatistics, gntUnlimitedTableSpace, gntDropTable, gntDropView,
    gntDropTrigger, gntDropProcedure, gntDropSequence, gntDropType, gntDropIndexType,
    gntForceAnyTransaction
};
using TGrantPrivilegeSet = uint64_t;

/// Referential action of a foreign key.
enum TUDAction : uint8_t { udaNoAction, udaRestrict, udaCascade, udaDefault, udaNull };
/// Match type of a foreign key.
enum TMatchAction : uint8_t { maSimple, maFull, maPartial };

/// Data type of a column (ordinal order of the type-name table; iftDomain last, without a name).
enum TDBFieldType : uint8_t {
    iftUnknown, iftInteger, iftBigInt, iftFloat, iftDoublePrecision, iftFloat4, iftFloat8,
    iftTinyInt, iftReal, iftDouble, iftNumber, iftLong, iftLongRaw, iftVarChar, iftChar,
    iftLongVarChar, iftVarChar2, iftDate, iftTime, iftTimeStamp, iftTimeTZ, iftTimeStampTZ,
    iftSmallDateTime, iftGraphic, iftVarGraphic, iftGeometry, iftPoint, iftCurve, iftLineString,
    iftSurface, iftPolygon, iftGeometryCollection, iftMultiPoint, iftMultiCurve,
    iftMultiLineString, iftMultiSurface, iftMultiPolygon, iftBlob, iftClob, iftDBClob, iftBinary,
    iftLongBinary, iftNumeric, iftDecimal, iftText, iftNChar, iftNVarChar, iftNVarChar2, iftNText,
    iftNClob, iftSmallInt, iftQuad, iftCString, iftNationalChar, iftRaw, iftRowId, iftURowId,
    iftMediumInt, iftYear, iftDateTime, iftTinyBlob, iftMediumBlob, iftLongBlob, iftTinyText,
    iftMediumText, iftLongText, iftEnum, iftSet, iftBit, iftVarBit, iftMoney, iftSmallMoney,
    iftGuid, iftVarBinary, iftImage, iftBFile, iftUniqueIdentifier, iftSysName, iftSqlVariant,
    iftCursor, iftCursorVarying, iftTable, iftXml, iftIntervalYM, iftIntervalDS, iftSerial,
    iftBigSerial, iftBytea, iftInterval, iftInt2, iftInt4, iftInt8, iftOid, iftBoolean, iftDomain
};

// Event signatures of the engine components (an unassigned event is skipped).
using TNotifyEvent = std::function<void(QObject* sender)>;
using TProgressUpdateEvent = std::function<void(QObject* sender, int value, int maxValue)>;
using TProgressUpdateExEvent =
    std::function<void(QObject* sender, bool detailed, const QString& aText, int value, int maxValue)>;
using TLogNextLineEvent = std::function<void(QObject* sender, const QString& logText)>;
using TErrorMessageEvent = std::function<void(QObject* sender, const QString& errText)>;
using TLoadScriptEvent =
    std::function<void(QObject* sender, const QString& fileName, QStringList& aScript, bool& loaded)>;
using TAddStatementEvent = std::function<void(QObject* sender, const QString& aText, TStatType aTyp,
    const QString& aObjName, TDbObject aObjType, TDbOperation aOperation, const QString& aOwnName,
    TStatement*& statement)>;
using TStatementExecuteEvent = std::function<void(QObject* sender, int index)>;
using TStatementCreateEvent = std::function<void(QObject* sender, TStatement*& statement)>;
using TStatementAddEvent = std::function<void(TStatement* st, bool& accept)>;
using TAcceptObjEvent =
    std::function<void(QObject* sender, const QString& aObjName, TDbObject aObjType, bool& accept)>;
using TAccept_ObjEvent = std::function<void(QObject* sender, TDbObj* aObj, bool& accept)>;

/// The text that ends a statement in script text: ";" CR LF for MySQL.
QString DefaultTerminator(TDatabaseType databaseType);

/// The text as a string literal of the server's SQL (MySQL: backslash escapes in single quotes).
QString SQLStringLiteral(const QString& text, TDatabaseType databaseType);

/// True when the whole text converts to a 32-bit integer; value receives the number.
bool IsIntegerText(const QString& text, int& value);

/// Shows a message through the installed handler (the engine has no widgets; the default
/// handler writes a warning to the log). Every engine component without an error event uses it.
void EngineShowMessage(const QString& text);

/// Installs the handler EngineShowMessage calls; an empty function restores the default.
/// Returns the previous handler.
std::function<void(const QString&)> SetEngineShowMessageHandler(std::function<void(const QString&)> handler);

/// Lets the application process pending events (between executed statements).
void EngineProcessMessages();

/// Code-point order of two texts: negative, zero or positive. Independent of the locale.
int CompareCodePoints(QStringView a, QStringView b);

/// Line breaks of a text made CR LF (bare LF and bare CR become CR LF).
QString NormalizeLineBreaks(const QString& text);
