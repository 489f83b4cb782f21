#pragma once
// What the tax-authority simulator answers to each request document: the services' rules
// and their answer documents (layout 4.00; registry 2.00; events, GTIN 1.00; DF-e 1.01; the
// services of the older layouts answer in the layout of the request).
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "zebSefazXml.h"

namespace zeb::test::sefaz {

struct TRejection {
    std::string CStat, XMotivo;
};

// How the CL-e service carries its answer document inside cleCadastroLoteResponse.
enum class TCleAnswerForm { CData, Escaped, Markup };

struct TDistributionDoc {
    std::string Nsu, Schema, Xml;
};

// An event the event service registered: the signed evento and the retEvento it answered.
struct TRegisteredEvent {
    std::string Evento, RetEvento;
};

// A declaration the DPEC service registered.
struct TDpec {
    std::string Registration, DateTime;  // nRegDPEC (15 digits), dhRegDPEC
    std::vector<std::string> Keys;       // chNFe of its notes
};

// What a test asks of the next event answer.
struct TEventScript {
    bool ReverseOrder = false;  // retEvento elements in the reverse order of the events
    std::string Key;            // chNFe of every retEvento, when not empty
};

// Everything the services remember between calls.
struct TSefazState {
    std::mutex Mutex;
    std::string CAFile;   // trusted root of the signatures
    std::string WorkDir;  // with trailing "/"
    long long Receipts = 0, Protocols = 0, Nsu = 0;
    std::map<std::string, std::string> Lots;        // receipt -> the protNFe of its notes
    std::map<std::string, std::string> Authorised;  // access key -> protNFe
    std::deque<TRejection> Rejections;                     // for the next notes or events
    std::vector<TDistributionDoc> Distribution;            // not yet delivered
    TCleAnswerForm CleForm = TCleAnswerForm::CData;
    std::vector<TRegisteredEvent> Events;                  // every event registered
    std::deque<TEventScript> EventScripts;                 // for the next event answers
    long long DpecCount = 0;
    std::vector<TDpec> Dpecs;                              // every declaration registered
};

// One request document as the services see it.
struct TServiceCall {
    std::string Section;  // of the endpoint called
    xmlDoc* Doc = nullptr;
    std::string Text;         // the document as markup
    std::string SchemaError;  // "" when it is valid against the service's schema
    std::string Layout;       // answer layout of an older service (the request's versao); "" = 4.00
};

using TServiceAnswer = std::string (*)(TSefazState&, const TServiceCall&);

std::string AnswerStatus(TSefazState&, const TServiceCall&);
std::string AnswerBatch(TSefazState&, const TServiceCall&);
std::string AnswerReceipt(TSefazState&, const TServiceCall&);
std::string AnswerProtocol(TSefazState&, const TServiceCall&);
std::string AnswerVoiding(TSefazState&, const TServiceCall&);
std::string AnswerRegistry(TSefazState&, const TServiceCall&);
std::string AnswerGtin(TSefazState&, const TServiceCall&);
std::string AnswerEvents(TSefazState&, const TServiceCall&);
std::string AnswerDistribution(TSefazState&, const TServiceCall&);
std::string AnswerCle(TSefazState&, const TServiceCall&);
std::string AnswerDpecReception(TSefazState&, const TServiceCall&);
std::string AnswerDpecQuery(TSefazState&, const TServiceCall&);

// The server-list sections of the simulator: every state, "SVCAN", "SVCRS" and "AN".
std::vector<std::string> Sections();
// IBGE code of a state ("SP" -> "35"); "" for other sections.
std::string StateCode(const std::string& uf);
// The answers' time stamp: now in Brasília time, "2024-01-15T10:00:05-03:00".
std::string AnswerTime();

}  // namespace zeb::test::sefaz
