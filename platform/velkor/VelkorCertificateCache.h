#pragma once
// The opened certificate of one server object, kept between its calls: a PKCS#12 file is
// decrypted (a store read, a card session opened) once, not at every signature, check and
// TLS connection. It is kept for one selection, identified by everything that selects it
// (kind, name, file path with the file's size and modification time, or the store folder's,
// password, PIN, module), and dropped as soon as any of that changes; the key stays in
// memory only.
#include <memory>
#include <string>

#include "platform/velkor/VelkorCertificates.h"

namespace zeb::velkor {

class TCertificateCache {
public:
    // The certificate of the selection, opened when it is not the kept one. A selection
    // that cannot be opened raises and leaves nothing kept: an earlier certificate is never
    // used in its place.
    const TCertificateHandle& Get(const TCertificateSelection& selection);
    // Forgets the kept certificate (a card whose session ended opens again next time).
    void Clear();

private:
    TCertificateSelection fSelection;
    std::string fStamp;  // the file's time and size
    std::unique_ptr<TCertificateHandle> fCertificate;
};

}  // namespace zeb::velkor
