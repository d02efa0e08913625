// The hand-over line a later start writes to the running launcher's socket,
// as the launcher reads it: the arguments out of the line, then the options
// out of the arguments. Anyone of the same user can write that line.
#include "fuzz_environment.h"

#include "handover/hand_over.h"
#include "instance/single_instance.h"
#include "options/launch_options.h"

#include <QStringList>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray line = fuzz::bytesOf(data, size);
    const std::optional<QStringList> arguments = SingleInstance::parseReopenMessage(line);
    if (!arguments)
        return 0;
    const QStringList command = QStringList{QStringLiteral("tessellon")} + *arguments;
    LaunchOptions::parse(command);
    LaunchOptions::problems(command);

    // The line a later start would write for the same arguments carries them
    // byte for byte.
    const std::string_view view(line.constData(), size_t(line.size()));
    const std::optional<std::vector<std::string>> bytes = handover::parseReopenMessage(view);
    if (!bytes || handover::parseReopenMessage(handover::reopenMessageWith(*bytes)) != bytes)
        std::abort();
    return 0;
}
