// A name server that never answers, for the real program under test: loaded before the C library, it holds every
// look-up of a name (other than "localhost" or a numeric address) and every reverse look-up for good, as a machine
// whose name server drops its queries does. It says on the standard error which look-up it holds.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

bool answersAtOnce(const char* node) {
  if (!node || std::strcmp(node, "localhost") == 0) return true;
  in6_addr address{};
  return inet_pton(AF_INET, node, &address) == 1 || inet_pton(AF_INET6, node, &address) == 1;
}

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

[[noreturn]] void holdForGood(const char* what) {
  std::fprintf(stderr, "[DeafNameServer] holding the look-up of %s\n", what);
  std::fflush(stderr);
  for (;;) pause();
}

}  // namespace

extern "C" [[gnu::visibility("default")]] int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                                                          addrinfo** result) {
  if (!answersAtOnce(node)) holdForGood(node);
  static const auto next = real<int (*)(const char*, const char*, const addrinfo*, addrinfo**)>("getaddrinfo");
  return next(node, service, hints, result);
}

extern "C" [[gnu::visibility("default")]] int getnameinfo(const sockaddr* address, socklen_t length, char* host,
                                                          socklen_t hostLength, char* service, socklen_t serviceLength,
                                                          int flags) {
  if (host && !(flags & NI_NUMERICHOST)) holdForGood("an address");
  static const auto next =
      real<int (*)(const sockaddr*, socklen_t, char*, socklen_t, char*, socklen_t, int)>("getnameinfo");
  return next(address, length, host, hostLength, service, serviceLength, flags);
}
