// Plays another local user for the process tests (run under a second user id).
//   squatter listen FOLDER UID   takes, in FOLDER, the names the program of user UID once used (its
//                                socket, the engine's lock folder, the temporary data folder);
//                                accepts and reads but never answers; prints "ready" and the byte
//                                count of each connection that ends
//   squatter send SOCKET PATH    connects and hands PATH over as the program does; prints
//                                "answered" or "refused"
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

sockaddr_un addressOf(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

int listenAt(const std::string &folder, const std::string &uid)
{
    ::mkdir(folder.c_str(), 0700);
    for (const char *name : {"/drammery-firebird-", "/Drammery-"})
        ::mkdir((folder + name + uid).c_str(), 0755);
    const std::string path = folder + "/drammery-" + uid + ".instance";
    ::unlink(path.c_str());
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    if (server < 0 ||
        ::bind(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0777) != 0 || ::listen(server, 8) != 0) {
        std::perror("squatter");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (true) {
        const int peer = ::accept(server, nullptr, nullptr);
        if (peer < 0)
            continue;
        long total = 0;
        char buffer[4096];
        for (ssize_t n; (n = ::read(peer, buffer, sizeof buffer)) > 0;)
            total += n;
        ::close(peer);
        std::printf("read %ld\n", total);
        std::fflush(stdout);
    }
}

int send(const std::string &socketPath, const std::string &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(socketPath);
    if (fd < 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        std::printf("refused\n");
        return 0;
    }
    // Tag 1, payload size, the path as UTF-16 with a null, all little endian (ASCII paths only).
    std::string message(12, '\0');
    message[0] = 1;
    const std::uint32_t size = std::uint32_t((path.size() + 1) * 2);
    for (int i = 0; i < 4; ++i)
        message[8 + i] = char((size >> (8 * i)) & 0xFF);
    for (char c : path)
        message += std::string{c, '\0'};
    message += std::string(2, '\0');
    [[maybe_unused]] const ssize_t written = ::write(fd, message.data(), message.size());
    pollfd wait{fd, POLLIN, 0};
    char answer = 0;
    const bool answered =
        ::poll(&wait, 1, 10000) == 1 && ::read(fd, &answer, 1) == 1 && answer == 6;
    std::printf(answered ? "answered\n" : "refused\n");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "listen") == 0)
        return listenAt(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "send") == 0)
        return send(argv[2], argv[3]);
    std::fprintf(stderr, "usage: squatter listen FOLDER UID | send SOCKET PATH\n");
    return 2;
}
