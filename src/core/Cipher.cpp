/*
 * Encrypts and decrypts credential strings with AES-256-GCM through OpenSSL's EVP calls, using a
 * key derived from the pass phrase by PBKDF2-HMAC-SHA256 and cached per phrase. Each encryption
 * draws a fresh random nonce, so the same text encrypts differently every time. Decryption
 * reverses the layout and returns an empty optional at the first failing step, from a missing
 * prefix to a tag mismatch.
 */
#include "core/Cipher.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace qm::core::cipher {

namespace {

// A 32-byte key selects AES-256; the nonce length is the IV length GCM is set to below, and the
// tag is the full 16-byte GCM tag.
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
const QByteArray Prefix = QByteArrayLiteral("QM1:");

// PBKDF2 is deliberately slow; the key of a pass phrase is computed once per run.
QByteArray deriveKey(const QString& phrase) {
    // The lock is held through the derivation, so a second thread asking for the same new phrase
    // waits and then finds it cached instead of deriving it again.
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(phrase);
    if (it != cache.constEnd())
        return *it;
    const QByteArray utf8 = phrase.toUtf8();
    static const unsigned char salt[] = "Quillmarsh credential key";
    QByteArray key(KeySize, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), salt, sizeof salt - 1, 20000, EVP_sha256(),
                          KeySize, reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("key derivation failed");
    cache.insert(phrase, key);
    return key;
}

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

unsigned char* bytes(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}
const unsigned char* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}

} // namespace

const QString& passPhrase() {
    static const QString phrase =
        QStringLiteral("qUi11m4rsh-Cr3d3nt14l-P4ss-Phr4s3:9f3c7a21e8d4b6052c19aa7e3d0b5f");
    static_assert(sizeof("qUi11m4rsh-Cr3d3nt14l-P4ss-Phr4s3:9f3c7a21e8d4b6052c19aa7e3d0b5f") == 65);
    return phrase;
}

QString AESEncryptString(const QString& text, const QString& phrase) {
    const QByteArray key = deriveKey(phrase);
    const QByteArray plain = text.toUtf8();
    QByteArray nonce(NonceSize, '\0');
    if (RAND_bytes(bytes(nonce), NonceSize) != 1)
        throw std::runtime_error("no random bytes");
    // GCM adds no padding, so the cipher text is as long as the plain text; the spare 16 bytes
    // only give the final call room, and the truncate trims to what was written.
    QByteArray out(plain.size() + 16, '\0');
    QByteArray tag(TagSize, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0, total = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes(out), &len, bytes(plain), int(plain.size())) != 1)
        throw std::runtime_error("encryption failed");
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), bytes(out) + total, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, bytes(tag)) != 1)
        throw std::runtime_error("encryption failed");
    total += len;
    out.truncate(total);
    // Nonce, cipher text and tag travel together in one base64 string: a 5-byte password gives 12
    // + 5 + 16 = 33 bytes, 44 base64 characters, 48 with the prefix.
    return QString::fromLatin1(Prefix + (nonce + out + tag).toBase64());
}

std::optional<QString> AESDecryptString(const QString& text, const QString& phrase) {
    const QByteArray latin = text.trimmed().toLatin1();
    if (!latin.startsWith(Prefix))
        return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(latin.mid(Prefix.size()), QByteArray::AbortOnBase64DecodingErrors);
    // Malformed base64 is rejected outright, and fewer than 28 bytes cannot hold both a nonce and
    // a tag, so such input is refused before slicing.
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize)
        return std::nullopt;
    const QByteArray& raw = decoded.decoded;
    const QByteArray nonce = raw.left(NonceSize);
    QByteArray tag = raw.right(TagSize);
    const QByteArray cipherText = raw.mid(NonceSize, raw.size() - NonceSize - TagSize);
    const QByteArray key = deriveKey(phrase);
    QByteArray plain(cipherText.size() + 16, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0, total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, bytes(cipherText), int(cipherText.size())) != 1)
        return std::nullopt;
    total = len;
    // The expected tag must be set before the final call, which is where GCM verifies it; a wrong
    // phrase or altered text fails here.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + total, &len) != 1)
        return std::nullopt;
    total += len;
    plain.truncate(total);
    return QString::fromUtf8(plain);
}

} // namespace qm::core::cipher
