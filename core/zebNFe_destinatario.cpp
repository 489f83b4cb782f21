// The recipient files written after an authorising answer. The builders that read the send
// log through its index file and join each note with its protocol are not part of the
// component yet: these entry points write nothing so far.
#include "core/zebNFe.h"

namespace zeb {

void TzebNFe::GerarXMLDestinatario(const std::string& /*aChave*/,
                                   const std::string& /*aLogResposta*/) {}

void TzebNFe::GerarXmlDestinatarioNFsAprovadas(const std::string& /*aNumRecibo*/,
                                               const std::string& /*aLogResposta*/) {}

}  // namespace zeb
