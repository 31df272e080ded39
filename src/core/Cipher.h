#pragma once

#include <QString>
#include <optional>

namespace qm::core {

// The credential cipher of the registered-databases file: AES-256-GCM with a key derived from a pass
// phrase. The encrypted form is one line of text ("QM1:" and base64 of nonce, cipher text and tag), so
// it can stand as an INI value. Decrypting a text this cipher did not produce with the same pass phrase
// fails (the authentication tag does not match), which tells stored plain text from cipher text.
namespace cipher {

// The fixed 64-character pass phrase of the program.
const QString& passPhrase();

QString AESEncryptString(const QString& text, const QString& passPhrase);
// Empty optional when the text was not produced by AESEncryptString with that pass phrase.
std::optional<QString> AESDecryptString(const QString& text, const QString& passPhrase);

} // namespace cipher
} // namespace qm::core
