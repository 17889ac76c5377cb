#pragma once

class QString;

// The compiled-in public keys of the password fields, replaced in this
// process only, from code and never from a file: tests that read what they
// encrypted put a key pair of theirs in place. An empty key restores the
// compiled-in ones.
namespace RsaPublicKeyForTests {

void set(const QString &keyPem);

} // namespace RsaPublicKeyForTests
