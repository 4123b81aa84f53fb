// A game record as the verifier takes it from anyone (a player's report, a submitted score): any text is
// read or refused with a reason, never a crash; what is read writes back as the same record; and its
// verdict is the same every time it is played.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/rules/Record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<rules::Record> record = rules::Record::parse(input, why);
    if (!record) {
        if (why.empty()) std::abort();
        return 0;
    }
    std::string again;
    const std::optional<rules::Record> back = rules::Record::parse(record->text(), again);
    if (!back || !(*back == *record)) std::abort();
    // A stage record is played on a small level of its own; its digest rarely matches, which is refused.
    const std::string level =
        "{\"remove\":\"\"}\n{\"mission1\":\"2_3\",\"mission2\":\"13_2\",\"mission3\":\"0_0\",\"mission4\":"
        "\"0_0\"}\n"
        "32,31,30,0,0,0,0,0,\n";
    const rules::Verdict first = rules::verify(*record, level);
    const rules::Verdict second = rules::verify(*record, level);
    if (first.valid != second.valid || first.why != second.why || !(first.game == second.game)) std::abort();
    if (first.valid && first.steps != int(record->steps.size())) std::abort();
    if (!first.valid && first.why.empty()) std::abort();
    return 0;
}
