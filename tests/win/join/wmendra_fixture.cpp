// The window joiner's test fixture: wmendra in-process on the headless
// display, with drive C: at a scratch directory of its own.
#include "tests/win/join/wmendra_fixture.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos/dos.h"
#include "win/shell/shell.h"

// Cuts data into consecutive runs of d bytes, wraps each as a piece and passes the finished set
// through placed. Every piece carries the total size, the piece count and its own index from 0,
// while its checksum covers only its own run. d must not be 0; empty data gives an empty set.
std::vector<std::string> cut(const std::string &data, uint32_t d, const std::string &stored, uint32_t bits)
{
    // Rounds up, so a short remainder gets its own piece: 10 bytes with d = 4 give 13 / 4 = 3
    // pieces of 4, 4 and 2 bytes, the last one clipped by substr.
    uint32_t count = ((uint32_t)data.size() + d - 1) / d;
    std::vector<std::string> pieces;
    for (uint32_t unit = 0; unit < count; unit++) {
        std::string part = data.substr((size_t)unit * d, d);
        pieces.push_back(piece({info_of((uint32_t)data.size(), count, unit, bits), name(stored), body(part), chks(part)}));
    }
    return placed(pieces);
}

void WmendraTest::SetUp()
{
    JoinTest::SetUp();
    ASSERT_EQ(dos_reset(("C=" + dir).c_str(), dir.c_str()), 1);
}

void WmendraTest::TearDown()
{
    driver_reset();
    JoinTest::TearDown();
}

void WmendraTest::start(const char *cmdline)
{
    seen = 0;
    // Installed before driver_start, so that a box opened during start-up already finds its
    // answer.
    driver_on_modal([this](const ModalRecord &box) {
        // The mask drops the icon and default-button bits, which would otherwise make a question
        // box fail the comparison. Boxes that are not questions get IDOK and use up no entry of
        // answers.
        UINT buttons = box.type & MB_TYPEMASK;
        if (!box.message_box || (buttons != MB_OKCANCEL && buttons != MB_YESNO))
            return IDOK;
        // Runs before answers is looked at, so the callback can still queue the answer for this
        // very box.
        if (on_question)
            on_question(box);
        if (answers.empty())
            return IDCANCEL;
        int answer = answers.front();
        answers.pop_front();
        return answer;
    });
    task = driver_start(WINMAIN, &module_resources, cmdline);
    ASSERT_NE(task, 0);
    main = driver_main_window(task);
    ASSERT_NE(main, 0);
}

HWND WmendraTest::control(int id) const
{
    return driver_find(id, main);
}

void WmendraTest::write_set(const std::string &base, const std::vector<std::string> &set) const
{
    std::vector<std::string> pieces = placed(set);
    char suffix[24];
    for (size_t i = 0; i < pieces.size(); i++) {
        std::snprintf(suffix, sizeof suffix, ".%03zu", i + 1);
        // A skipped piece still uses up its number: an empty second entry of three leaves .001 and
        // .003, a set with a gap.
        if (!pieces[i].empty())
            write(base + suffix, pieces[i]);
    }
}

void WmendraTest::choose(const char *entry) const
{
    ASSERT_EQ(driver_dblclick_item(control(1), entry), 1) << entry;
}

void WmendraTest::type_into(int id, const char *text) const
{
    HWND field = control(id);
    ASSERT_EQ(driver_click(field), 1);
    // The click may leave the caret anywhere, so End and then Shift+Home select the whole text
    // before Delete removes it.
    driver_key(VK_END);
    driver_key(VK_HOME, DRIVER_SHIFT);
    driver_key(VK_DELETE);
    ASSERT_EQ(driver_type(text), 1);
    // The user pauses: the piece check runs.
    driver_advance(CHECK_PAUSE_MS);
}

void WmendraTest::accept(void)
{
    driver_record_messages(1);
    ASSERT_EQ(driver_click(control(4)), 1);
    driver_record_messages(0);
    progress = progress_so_far();
}

std::vector<progress_step> WmendraTest::progress_so_far(void) const
{
    // The progress window is the first window the Accept handler creates.
    HWND bar = 0;
    std::vector<progress_step> steps;
    for (const MessageRecord &m : driver_messages()) {
        if (!bar && m.message == WM_CREATE)
            bar = m.hwnd;
        if (bar && m.hwnd == bar && (m.message == PROGRESS_TOTAL || m.message == PROGRESS_PIECE))
            steps.push_back({m.message, m.wParam, m.lParam});
    }
    return steps;
}

std::vector<std::string> WmendraTest::messages(void)
{
    std::vector<std::string> texts;
    const std::vector<ModalRecord> &boxes = driver_modals();
    // seen is a member and also moves past boxes that are not message boxes, so the next call
    // starts at the first box not yet looked at.
    for (; seen < boxes.size(); seen++)
        if (boxes[seen].message_box)
            texts.push_back(boxes[seen].text);
    return texts;
}

std::string WmendraTest::read_file(const std::string &name) const
{
    std::string host = host_file(name);
    // host_file returns dir, a slash and the name; skipping dir.size() + 1 characters leaves the
    // name relative to dir. This needs a dir without a trailing slash.
    return host.empty() ? "" : read(host.substr(dir.size() + 1));
}

std::string WmendraTest::host_file(const std::string &name) const
{
    // Looks at the top level only. If two names differ only in case, the one the iterator happens
    // to yield first wins, and that order is unspecified.
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0)
            return entry.path().string();
    return "";
}
