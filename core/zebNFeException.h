/*
 * Lets a host tell errors apart by class, by family or as a whole, with the act of constructing an
 * exception also doing the reporting. A public constructor hands the message and directory down to
 * the root through the protected TDeferRaise constructors, then calls Raised() in its own body. By
 * then the virtual ClassName(), NomeLog() and DoError() resolve to the class being created, so one
 * implementation in the root serves the whole tree. The handler and the last error are reached
 * without any component object. Macros generate the classes below the root, from lists in which a
 * base has to stand before whatever derives from it.
 */
#pragma once
// The exception tree of the NF-e components.
//
// Creating an exception of the tree (at the raising site) appends one line to its family's
// exception log in the given directory, makes it the last error and calls the host's
// OnError handler. These side effects run once, in the constructor of the most derived
// class (so they see its class name and the handler sees the whole object); copies made
// while the exception is thrown or caught never repeat them. A failure inside them (log
// not writable, handler throwing) is swallowed: the raiser always gets its own exception.
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/runtime/zebException.h"
#include "platform/runtime/zebFormat.h"

namespace zeb {

// Declared ahead because TOnErrorEvent mentions the class only by reference, for which an
// incomplete type is enough. The full definition has to wait until after the alias and the two
// handler functions.
class EzebException;

// The host's error handler: called with every newly created exception of the tree,
// before it is raised.
using TOnErrorEvent = std::function<void(EzebException&)>;

// Returns the handler by value, so a caller runs its own copy and a SetOnError made from inside
// the handler cannot destroy the function being executed. Test the result before calling it: an
// empty std::function stands for "no handler", and invoking one throws std::bad_function_call.
TOnErrorEvent OnError();
// Takes no component, so the handler is not tied to the instance that installed it. Whatever a
// lambda captures by reference must outlive its time as handler; pass nullptr, which makes an
// empty function, before those objects go away.
void SetOnError(TOnErrorEvent handler);

// Root of the tree, so a catch of EzebException& takes both families and their leaves. Catch by
// reference: a catch by value slices the object, and ClassName() then answers "EzebException". A
// class derived by hand must follow the macros' pattern, passing TDeferRaise to its base and
// calling Raised() once in each public constructor. Going through a public base constructor
// instead would report the error while the object is still only its base, with the base's class
// name and log file.
class EzebException : public Exception {
protected:
    // Selects the constructors that leave the side effects to a more derived class.
    struct TDeferRaise {};

public:
    // aPathLog: directory of the exception log; empty for the base directory.
    EzebException(const std::string& msg, const std::string& aPathLog);
    // The message is Format(fmt, args).
    EzebException(const std::string& fmt, std::initializer_list<TFormatArg> args,
                  const std::string& aPathLog);
    // Declared by hand because LastError() hands out the address of an object, and a throw may
    // copy the raised object into separate storage and destroy the original. The copy therefore
    // has to be able to take over as the last error. Declaring it also suppresses the implicit
    // move constructor, so moving a generated leaf still comes through here for the root's part.
    EzebException(const EzebException& other);
    // Assignment fills an object that already exists, so it is not a raise. The target keeps its
    // own dynamic class: ClassName() and NomeLog() answer as before, whatever the source was. The
    // generated classes have no assignment of their own and reach this one through their implicit
    // operator.
    EzebException& operator=(const EzebException& other);
    // LastError() does not own what it points to, so the end of an exception's life has to be
    // noticed here or the pointer would dangle. When this body runs the derived parts are already
    // gone, and a virtual call made from it reaches only the root's versions.
    ~EzebException() override;

    // The macros override this with #Name, the class identifier turned into text: EzebNFeCheckTXT
    // answers "EzebNFeCheckTXT". Renaming a class therefore also changes the name that the handler
    // and the log see. A hand-written class without an override answers with its base's name.
    std::string ClassName() const override { return "EzebException"; }
    // The reference points into the exception itself. Copy the text if it is needed after the
    // catch block ends, since the exception is normally destroyed there.
    const std::string& PathLog() const { return fPathLog; }
    // File name of the family's log; empty for the root, which logs nothing.
    virtual std::string NomeLog() const { return ""; }

    // The most recently created exception of the tree while it (or the copy that is
    // being handled) is alive; nullptr otherwise. Not owning: do not keep it.
    static EzebException* LastError();

protected:
    // Carries the message and directory to the root without reporting anything; the empty tag
    // argument only picks the overload. For example, creating an
    // EzebNFeEventoDownloadLimitNotasException runs the deferring constructors of
    // EzebNFeEventoDownloadNFeException, EzebNFeEventosException and this class. Only then does
    // the outermost body call Raised(), so four constructors give one report, under the outermost
    // name and in nfeeventos_exception.log. A constructor of this kind must not call Raised(), or
    // each level would add a report.
    EzebException(const std::string& msg, const std::string& aPathLog, TDeferRaise);
    // Static because the macro calls it while preparing the argument for the base constructor,
    // when no part of the object exists yet. It turns the formatted form into finished text, so
    // one deferring constructor per class serves both public ones; the plain form skips this step.
    // The array behind args lives only as long as the constructor call, so the list must be used
    // up here and not kept.
    static std::string FormatMessage(const std::string& fmt,
                                     std::initializer_list<TFormatArg> args);
    // Runs the side effects of a raise; called once by the most derived constructor.
    void Raised() noexcept;
    // Calls OnError with the new exception when a handler is assigned.
    virtual void DoError();

private:
    // The directory comes from fPathLog and the file name from the virtual NomeLog(), which is why
    // the line can be written only once the most derived constructor is running. An
    // EzebNFeConfigException goes to nfe_exception.log, an EzebNFeDFeException to
    // nfeeventos_exception.log. An error raised here must be caught inside Raised(): that method
    // is noexcept, so letting one escape would end the program through std::terminate.
    void AppendLogLine() const;
    // Holds the directory only. The file name is left out because it depends on the family, which
    // the root learns through NomeLog().
    std::string fPathLog;
};

// Body of an exception class of the tree: the public constructors run the side effects,
// the protected one serves classes derived from it.
#define ZEB_NFE_EXCEPTION_BODY(Name, Base)                                                 \
public:                                                                                    \
    Name(const std::string& msg, const std::string& aPathLog)                              \
        : Base(msg, aPathLog, TDeferRaise{}) {                                             \
        Raised();                                                                          \
    }                                                                                      \
    Name(const std::string& fmt, std::initializer_list<::zeb::TFormatArg> args,            \
         const std::string& aPathLog)                                                      \
        : Base(FormatMessage(fmt, args), aPathLog, TDeferRaise{}) {                        \
        Raised();                                                                          \
    }                                                                                      \
    std::string ClassName() const override { return #Name; }                               \
                                                                                           \
protected:                                                                                 \
    Name(const std::string& msg, const std::string& aPathLog, TDeferRaise defer)           \
        : Base(msg, aPathLog, defer) {}

// Makes the head of a family, a direct child of EzebException that supplies the log file name. The
// leaves do not override NomeLog(), so each inherits the file of the head above it. The second
// "public:" is needed because the shared body ends in its protected section. The closing semicolon
// is part of the macro, so a use of it takes none.
#define ZEB_NFE_EXCEPTION_FAMILY(Name, LogFile)                                            \
    class Name : public EzebException {                                                    \
        ZEB_NFE_EXCEPTION_BODY(Name, EzebException)                                        \
    public:                                                                                \
        std::string NomeLog() const override { return LogFile; }                           \
    };

// Both heads must be complete before the leaf list is expanded, since the leaves name them as
// bases. The families are siblings: a catch of EzebNFeException& does not take
// EzebNFeDFeException, which belongs to the events family in spite of its prefix. A host that
// wants both catches EzebException&. A further family would be added here, ahead of its leaves.
ZEB_NFE_EXCEPTION_FAMILY(EzebNFeException, "nfe_exception.log")
ZEB_NFE_EXCEPTION_FAMILY(EzebNFeEventosException, "nfeeventos_exception.log")

// Leaves of the tree (class, base), bases before their descendants. They add nothing:
// they exist to be told apart by the host.
#define ZEB_NFE_EXCEPTION_LEAVES(X)                                                        \
    X(EzebNFeConfigException, EzebNFeException)                                            \
    X(EzebNFeSchemaNotFoundException, EzebNFeException)                                    \
    X(EzebNFeSchemaValidationException, EzebNFeException)                                  \
    X(EzebNFeReportNotFoundException, EzebNFeException)                                    \
    X(EzebNFeLogException, EzebNFeException)                                               \
    X(EzebNFeLogNotFoundException, EzebNFeException)                                       \
    X(EzebNFeCertificationException, EzebNFeException)                                     \
    X(EzebNFeAddressException, EzebNFeException)                                           \
    X(EzebNFeMaxSizeException, EzebNFeException)                                           \
    X(EzebNFeIndexException, EzebNFeException)                                             \
    X(EzebNFeReportException, EzebNFeException)                                            \
    X(EzebNFeLoadTemplateException, EzebNFeException)                                      \
    X(EzebNFeDanfeLoadINIException, EzebNFeException)                                      \
    X(EzebNFeEnviarNotaDestinatarioException, EzebNFeException)                            \
    X(EzebNFeCheckParams, EzebNFeException)                                                \
    X(EzebNFeXmlDestinatario, EzebNFeException)                                            \
    X(EzebNFeNotaCanceladaDestinatario, EzebNFeException)                                  \
    X(EzebNFeEnviarNotaCanceladaDestinatario, EzebNFeException)                            \
    X(EzebNFeEnviarManifestacaoDestinatario, EzebNFeException)                             \
    X(EzebNFeVersaoManualException, EzebNFeException)                                      \
    X(EzebNFeVersaoEsquemaException, EzebNFeException)                                     \
    X(EzebNFEConvertDateException, EzebNFeException)                                       \
    X(EzebNFEConvertHoraException, EzebNFeException)                                       \
    X(EzebNFeCheckTXT, EzebNFeException)                                                   \
    X(EzebChaveNFeException, EzebNFeException)                                             \
    X(EzebNFeIDInutilizacao, EzebNFeException)                                             \
    X(EzebNFeRuleException, EzebNFeException)                                              \
    X(EzebNFeValidadeAssinatura, EzebNFeException)                                         \
    X(EzebNFeConversaoXMLException, EzebNFeException)                                      \
    X(EzebNFeModoOperacaoException, EzebNFeException)                                      \
    X(EzebTipoConsultaException, EzebNFeException)                                         \
    X(EzebNFeDirNotFoundException, EzebNFeException)                                       \
    X(EzebNFeDataSetException, EzebNFeException)                                           \
    X(EzebNFeDPecException, EzebNFeException)                                              \
    X(EzebNFeGerarIdCCeException, EzebNFeException)                                        \
    X(EzebNFeExportarPreverDanfeException, EzebNFeException)                               \
    X(EzebNFeOrmitexOCXException, EzebNFeException)                                        \
    X(EzebNFeComunicacaoValidadorNotaException, EzebNFeException)                          \
    X(EzebSoapException, EzebNFeException)                                                 \
    X(EzebFileNotFoundException, EzebNFeException)                                         \
    X(EzebCheckParams, EzebNFeException)                                                   \
    X(EzebTemplateNotFoundException, EzebNFeException)                                     \
    X(EzebLogException, EzebNFeException)                                                  \
    X(EzebSchemaValidationException, EzebNFeException)                                     \
    X(EzebCertStoreException, EzebNFeException)                                            \
    X(EzebSignatureException, EzebNFeException)                                            \
    X(EzebConfigINIException, EzebNFeException)                                            \
    X(EzebTrameloException, EzebNFeException)                                              \
    X(EzebNFeDeprecatedException, EzebNFeException)                                        \
    X(EzebNFeAutoUpdaterException, EzebNFeException)                                       \
                                                                                           \
    X(EzebDataSetException, EzebNFeDataSetException)                                       \
    X(EzebNFeDataSetLoadTemplateException, EzebNFeDataSetException)                        \
    X(EzebDataSetLoadTemplateException, EzebNFeDataSetException)                           \
    X(EzebNfeDataSetStateException, EzebNFeDataSetException)                               \
    X(EzebNfeDataSetFileNotFoundException, EzebNFeDataSetException)                        \
    X(EzebDataSetFileNotFoundException, EzebNFeDataSetException)                           \
    X(EzebNfeDataSetConfigException, EzebNFeDataSetException)                              \
    X(EzebNfeDataSetFieldNotFoundException, EzebNFeDataSetException)                       \
    X(EzebDataSetFieldNotFoundException, EzebNFeDataSetException)                          \
    X(EzebNFeConvTX2, EzebNFeDataSetException)                                             \
    X(EzebConvXmlException, EzebNFeDataSetException)                                       \
                                                                                           \
    X(EzebNFeEventosCNPJInvalidException, EzebNFeEventosException)                         \
    X(EzebNFeEventosCPFInvalidException, EzebNFeEventosException)                          \
    X(EzebNFeEventosCNPJCPFInvalidException, EzebNFeEventosException)                      \
    X(EzebNFeEventosIndNFeInvalidException, EzebNFeEventosException)                       \
    X(EzebNFeEventosIndEmiInvalidException, EzebNFeEventosException)                       \
    X(EzebNFeEventosUltNSUInvalidException, EzebNFeEventosException)                       \
    X(EzebNFeEventosFusoHorarioInvalidException, EzebNFeEventosException)                  \
    X(EzebNFeEventosDataHoraInvalidException, EzebNFeEventosException)                     \
    X(EzebNFeEventosUFInvalidException, EzebNFeEventosException)                           \
    X(EzebNFeEventosChaveInvalidException, EzebNFeEventosException)                        \
    X(EzebNFeEventosCodigoOrgaoInvalidException, EzebNFeEventosException)                  \
    X(EzebNFeEventosJustificativaInvalidException, EzebNFeEventosException)                \
    X(EzebNFeEventosTipoEventoException, EzebNFeEventosException)                          \
    X(EzebNFeEventosNumeroProtException, EzebNFeEventosException)                          \
    X(EzebNFeEventoDownloadNFeException, EzebNFeEventosException)                          \
    X(EzebNFeEventosTpEmisInvalidException, EzebNFeEventosException)                       \
    X(EzebNFeDFeUFInvalidaException, EzebNFeEventosException)                              \
    X(EzebNFeDFeCNPJInvalidoException, EzebNFeEventosException)                            \
    X(EzebNFeDFeChaveInvalidaException, EzebNFeEventosException)                           \
    X(EzebNFeDFeCPFInvalidoException, EzebNFeEventosException)                             \
    X(EzebNFeDFeNSUInvalidaException, EzebNFeEventosException)                             \
    X(EzebNFeDescompactarXMLException, EzebNFeEventosException)                            \
    X(EzebNFeDFeException, EzebNFeEventosException)                                        \
    X(EzebEventosException, EzebNFeEventosException)                                       \
    X(EzebEventoCheckParams, EzebNFeEventosException)                                      \
    X(EzebEventoFileNotFoundException, EzebNFeEventosException)                            \
    X(EzebEventoXmlDestinatario, EzebNFeEventosException)                                  \
    X(EzebEventoMaxSizeException, EzebNFeEventosException)                                 \
    X(EzebEventoInvalidSigner, EzebNFeEventosException)                                    \
    X(EzebEventosAddressException, EzebNFeEventosException)                                \
    X(EzebEventoLogNotFoundException, EzebNFeEventosException)                             \
    X(EzebEventoReportException, EzebNFeEventosException)                                  \
    X(EzebEventoRetException, EzebNFeEventosException)                                     \
    X(EzebCCeReportException, EzebNFeEventosException)                                     \
                                                                                           \
    X(EzebNFeEventoDownloadLimitNotasException, EzebNFeEventoDownloadNFeException)

#define ZEB_NFE_DECLARE_LEAF(Name, Base)                                                   \
    class Name : public Base {                                                             \
        ZEB_NFE_EXCEPTION_BODY(Name, Base)                                                 \
    };

ZEB_NFE_EXCEPTION_LEAVES(ZEB_NFE_DECLARE_LEAF)

#undef ZEB_NFE_DECLARE_LEAF
#undef ZEB_NFE_EXCEPTION_FAMILY

}  // namespace zeb
