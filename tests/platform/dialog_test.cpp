// Modal dialogs from templates and message boxes: what opens, what the
// keyboard and buttons answer, the owner disabled meanwhile, and a quit
// request that arrives during a modal loop.
#include "tests/platform/test_program.h"

using namespace test_program;

namespace {

int init_seen = 0;
HWND dialog_owner_enabled_probe = 0;
bool owner_was_disabled = false;

LRESULT CALLBACK ASK(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        init_seen = (int)lParam;
        owner_was_disabled = !IsWindowEnabled(dialog_owner_enabled_probe);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(hdlg, (int)wParam + 10);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

class DialogTest : public Fixture {
protected:
    std::vector<int> answers;

    // Starts the program; WM_USER + 1 runs the dialog (with the template
    // name given), WM_USER + 2 a message box.
    void start_program(const char *name, UINT box_type)
    {
        start(nullptr, [this, name, box_type](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT *r) {
            if (m == WM_USER + 1) {
                dialog_owner_enabled_probe = hwnd;
                FARPROC proc = MakeProcInstance(ASK, GetWindowWord(hwnd, GWW_HINSTANCE));
                answers.push_back(DialogBoxParam(GetWindowWord(hwnd, GWW_HINSTANCE), name, hwnd, proc, 77));
                FreeProcInstance(proc);
                *r = 0;
                return true;
            }
            if (m == WM_USER + 2) {
                answers.push_back(MessageBox(hwnd, "Please insert disk containing\nthe file \"X.001\"\n",
                                             "Mendra File Message", box_type));
                *r = 0;
                return true;
            }
            return false;
        });
    }

    void open(UINT which)
    {
        PostMessage(driver_main_window(task), which, 0, 0);
        driver_pump();
    }
};

TEST_F(DialogTest, TemplateDialogRunsModallyUntilEndDialog)
{
    start_program("AskBox", 0); // names are found without regard to case
    open(WM_USER + 1);
    HWND dlg = driver_active();
    ASSERT_NE(dlg, driver_main_window(task));
    EXPECT_EQ(driver_text(dlg), "Ask");
    EXPECT_EQ(init_seen, 77);
    EXPECT_TRUE(owner_was_disabled);
    EXPECT_FALSE(driver_enabled(driver_main_window(task)));
    ASSERT_EQ(driver_modals().size(), 1u);
    const ModalRecord &r = driver_modals()[0];
    EXPECT_EQ(r.message_box, 0);
    EXPECT_EQ(r.template_name, "AskBox");
    EXPECT_EQ(r.text, "Left text\nCentred text");
    EXPECT_EQ(r.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    // A click on the disabled owner does nothing; the dialog stays.
    driver_click_at(driver_main_window(task), 5, 5);
    EXPECT_TRUE(IsWindow(dlg));
    // Dialog units: 4 across and 8 down make one character cell of the system font.
    DWORD units = GetDialogBaseUnits();
    RECT rc;
    GetClientRect(dlg, &rc);
    EXPECT_EQ(rc.right, 144 * LOWORD(units) / 4);
    EXPECT_EQ(rc.bottom, 75 * HIWORD(units) / 8);
    HWND edit = driver_find(100, dlg);
    EXPECT_EQ(driver_focus(), edit); // the first tab stop
    driver_type("abc");
    EXPECT_EQ(driver_text(edit), "abc");
    driver_key(VK_TAB);
    EXPECT_EQ(driver_focus(), driver_find(IDOK, dlg));
    driver_key(VK_TAB, DRIVER_SHIFT);
    EXPECT_EQ(driver_focus(), edit);
    // The heavy border follows the focus among the push buttons.
    HWND ok = driver_find(IDOK, dlg), cancel = driver_find(IDCANCEL, dlg);
    auto kind = [](HWND b) { return GetWindowLong(b, GWL_STYLE) & 0x0F; };
    driver_key(VK_TAB);
    driver_key(VK_TAB);
    EXPECT_EQ(driver_focus(), cancel);
    EXPECT_EQ(kind(cancel), BS_DEFPUSHBUTTON);
    EXPECT_EQ(kind(ok), BS_PUSHBUTTON);
    driver_key(VK_TAB); // round to the edit field: the default button has it again
    EXPECT_EQ(driver_focus(), edit);
    EXPECT_EQ(kind(ok), BS_DEFPUSHBUTTON);
    EXPECT_EQ(kind(cancel), BS_PUSHBUTTON);
    driver_key(VK_RETURN); // the default button
    EXPECT_EQ(answers, (std::vector<int>{IDOK + 10}));
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_TRUE(driver_enabled(driver_main_window(task)));
    EXPECT_EQ(driver_active(), driver_main_window(task));
}

TEST_F(DialogTest, EscapeAndButtonsAnswer)
{
    start_program("ASKBOX", 0);
    struct Case {
        int press; // 0: Escape
        int answer;
    };
    for (Case c : {Case{0, IDCANCEL + 10}, Case{IDCANCEL, IDCANCEL + 10}, Case{IDOK, IDOK + 10}}) {
        answers.clear();
        open(WM_USER + 1);
        if (c.press)
            driver_click(driver_find(c.press, driver_active()));
        else
            driver_key(VK_ESCAPE);
        EXPECT_EQ(answers, (std::vector<int>{c.answer}));
    }
}

TEST_F(DialogTest, MissingTemplateAnswersMinusOne)
{
    start_program("NoSuchBox", 0);
    open(WM_USER + 1);
    EXPECT_EQ(answers, (std::vector<int>{-1}));
}

TEST_F(DialogTest, MessageBoxesAnswerTheButtonPressed)
{
    struct Case {
        UINT type;
        int press; // the button the handler presses; -1: Escape, -2: Enter, -3: the key below
        int answer;
        std::vector<std::string> buttons;
        UINT key = 0; // a letter, with Alt when alt is set
        int alt = 0;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, IDOK, IDOK, {"OK"}},
        {MB_OK | MB_ICONINFORMATION, -1, IDOK, {"OK"}},
        {MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL, IDCANCEL, {"OK", "Cancel"}},
        {MB_OKCANCEL | MB_ICONQUESTION, -1, IDCANCEL, {"OK", "Cancel"}},
        {MB_OKCANCEL | MB_ICONQUESTION, -2, IDOK, {"OK", "Cancel"}},
        {MB_YESNO, IDNO, IDNO, {"Yes", "No"}},
        // The underlined letters press their buttons, alone or with Alt.
        {MB_YESNO, -3, IDYES, {"Yes", "No"}, 'Y'},
        {MB_YESNO, -3, IDNO, {"Yes", "No"}, 'N'},
        {MB_YESNO, -3, IDYES, {"Yes", "No"}, 'Y', DRIVER_ALT},
        {MB_YESNO | MB_ICONQUESTION, -3, IDNO, {"Yes", "No"}, 'N', DRIVER_ALT},
        {MB_YESNOCANCEL, -3, IDNO, {"Yes", "No", "Cancel"}, 'N'},
        {MB_RETRYCANCEL, -3, IDRETRY, {"Retry", "Cancel"}, 'R', DRIVER_ALT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        start_program(nullptr, c.type);
        driver_on_modal([&](const ModalRecord &) { return c.press > 0 ? c.press : 0; });
        open(WM_USER + 2);
        if (c.press == -1)
            driver_key(VK_ESCAPE);
        if (c.press == -2)
            driver_key(VK_RETURN);
        if (c.press == -3) {
            driver_key('Q', c.alt); // no button's letter: the box stays
            EXPECT_TRUE(answers.empty());
            driver_key(c.key, c.alt);
        }
        EXPECT_EQ(answers, (std::vector<int>{c.answer}));
        ASSERT_EQ(driver_modals().size(), 1u);
        const ModalRecord &r = driver_modals()[0];
        EXPECT_EQ(r.message_box, 1);
        EXPECT_EQ(r.caption, "Mendra File Message");
        EXPECT_EQ(r.text, "Please insert disk containing\nthe file \"X.001\"\n");
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.owner, driver_main_window(task));
        TearDown();
        answers.clear();
    }
}

TEST_F(DialogTest, QuitDuringAModalLoopEndsItAndTheProgram)
{
    start_program(nullptr, MB_OKCANCEL);
    open(WM_USER + 2);
    ASSERT_EQ(driver_modals().size(), 1u);
    EXPECT_EQ(driver_end(task), 0);
    EXPECT_EQ(answers, (std::vector<int>{IDCANCEL}));
}

TEST_F(DialogTest, BoxOwnedByAChildBelongsToItsTopLevelWindow)
{
    HWND edit = 0;
    start(
        [&](HWND hwnd) { edit = child(hwnd, "edit", "", WS_BORDER, 0, 10, 10, 100, 24); },
        [&](HWND, UINT m, WPARAM, LPARAM, LRESULT *r) {
            if (m != WM_USER + 3)
                return false;
            answers.push_back(MessageBox(GetFocus(), "Out of memory\n", "Kerfa File Message", MB_OK | MB_ICONINFORMATION));
            *r = 0;
            return true;
        });
    SetFocus(edit);
    driver_on_modal([](const ModalRecord &) { return IDOK; });
    open(WM_USER + 3);
    EXPECT_EQ(answers, (std::vector<int>{IDOK}));
    ASSERT_EQ(driver_modals().size(), 1u);
    EXPECT_EQ(driver_modals()[0].owner, driver_main_window(task));
    EXPECT_NE(driver_focus(), 0); // the focus is back in the program
}

// A 300-character path, one 300-character word and a long sentence: each
// box stays within five eighths of the screen, wraps, and its text static
// reaches no further than the box, with the box centred on its owner.
TEST_F(DialogTest, LongMessagesWrapWithinTheScreen)
{
    std::string path = "C:\\";
    while (path.size() < 300)
        path += "projects-2024\\";
    std::string sentence;
    while (sentence.size() < 300)
        sentence += "words of a report ";
    const std::string texts[] = {"Cannot create " + path + "DATA.001", std::string(300, 'x'), sentence};
    std::string text;
    start(nullptr, [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT *r) {
        if (m != WM_USER + 4)
            return false;
        MessageBox(hwnd, text.c_str(), "Kerfa File Message", MB_OK | MB_ICONINFORMATION);
        *r = 0;
        return true;
    });
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    HWND owner = driver_main_window(task);
    for (const std::string &t : texts) {
        SCOPED_TRACE(t.substr(0, 20));
        text = t;
        open(WM_USER + 4);
        HWND box = driver_active();
        ASSERT_NE(box, owner);
        RECT outer, at, inner;
        GetWindowRect(box, &outer);
        GetWindowRect(owner, &at);
        EXPECT_GE(outer.left, 0);
        EXPECT_GE(outer.top, 0);
        EXPECT_LE(outer.right, sw);
        EXPECT_LE(outer.bottom, sh);
        EXPECT_LE(outer.right - outer.left, sw * 5 / 8);
        EXPECT_NEAR((outer.left + outer.right) / 2, (at.left + at.right) / 2, 1);
        HWND body = driver_find(0xFFFF, box);
        GetWindowRect(body, &inner);
        EXPECT_LE(inner.right, outer.right);
        EXPECT_GT(inner.bottom - inner.top, 2 * HIWORD(GetTextExtent(0, "X", 1))) << "wrapped";
        driver_key(VK_RETURN);
        EXPECT_FALSE(IsWindow(box));
    }
}

} // namespace
