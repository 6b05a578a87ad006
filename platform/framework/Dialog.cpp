#include "platform/framework/Dialog.h"
#include "platform/framework/DataExchange.h"
#include "platform/framework/WinApp.h"

// IDOK and IDCANCEL come as that button's click when the dialog has the button (a click,
// and Enter, Esc or Close through the dialog manager) and as a plain command when it has not.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_BN_CLICKED(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_BN_CLICKED(IDCANCEL, OnCancel)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

namespace {

// A template placed at (0, 0) with no placement style of its own is centred by us.
bool WantsCentring(const DLGTEMPLATE* tmpl)
{
    const WORD* words = reinterpret_cast<const WORD*>(tmpl);
    const bool extended = words[1] == 0xFFFF;
    DWORD style;
    short x, y;
    if (extended) {  // DLGTEMPLATEEX: ver, signature, helpID, exStyle, style, cDlgItems, x, y
        const BYTE* bytes = reinterpret_cast<const BYTE*>(tmpl);
        CopyMemory(&style, bytes + 12, sizeof style);
        CopyMemory(&x, bytes + 18, sizeof x);
        CopyMemory(&y, bytes + 20, sizeof y);
    } else {
        style = tmpl->style;
        x = tmpl->x;
        y = tmpl->y;
    }
    return x == 0 && y == 0 && (style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) == 0;
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_templateId(templateId), m_parent(parent)
{
}

const DLGTEMPLATE* CDialog::LoadTemplate() const
{
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(instance, MAKEINTRESOURCEA(m_templateId), RT_DIALOG);
    if (found == nullptr)
        return nullptr;
    HGLOBAL loaded = ::LoadResource(instance, found);
    return loaded ? static_cast<const DLGTEMPLATE*>(::LockResource(loaded)) : nullptr;
}

HWND CDialog::OwnerWindow() const
{
    if (m_parent != nullptr)
        return m_parent->m_hWnd;
    CWinApp* app = CWinApp::GetCurrent();
    if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != this)
        return app->m_pMainWnd->m_hWnd;
    return nullptr;
}

INT_PTR CDialog::DoModal()
{
    const DLGTEMPLATE* tmpl = LoadTemplate();
    if (tmpl == nullptr)
        return -1;
    m_centerOnInit = WantsCentring(tmpl);
    return ::DialogBoxIndirectParamA(::GetModuleHandleA(nullptr), tmpl, OwnerWindow(),
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(CWnd* parent)
{
    if (parent != nullptr)
        m_parent = parent;
    const DLGTEMPLATE* tmpl = LoadTemplate();
    if (tmpl == nullptr)
        return FALSE;
    m_centerOnInit = WantsCentring(tmpl);
    return ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr), tmpl, OwnerWindow(),
                                        &CDialog::DialogProc, reinterpret_cast<LPARAM>(this))
           != nullptr;
}

void CDialog::EndDialog(int result)
{
    ::EndDialog(m_hWnd, result);
}

void CDialog::UpdateData()
{
    CDataExchange dx(this);
    DoDataExchange(&dx);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData();
    return TRUE;
}

void CDialog::OnOK()
{
    UpdateData();
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnHelpInfo(HELPINFO*)
{
    // F1 on any control reaches the dialog, since controls pass WM_HELP up to their parent.
    // As the help command it goes to this dialog's map and, when that has no entry, on to
    // the application's.
    SendMessage(WM_COMMAND, ID_HELP);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

void CDialog::CenterWindow()
{
    RECT area;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT around = area;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (owner != nullptr && !::IsIconic(owner))
        ::GetWindowRect(owner, &around);

    RECT own;
    ::GetWindowRect(m_hWnd, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    int x = around.left + (around.right - around.left - width) / 2;
    int y = around.top + (around.bottom - around.top - height) / 2;
    // Over an owner near the screen's edge, keep the whole dialog inside the work area.
    if (x + width > area.right) x = area.right - width;
    if (y + height > area.bottom) y = area.bottom - height;
    if (x < area.left) x = area.left;
    if (y < area.top) y = area.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    // Every message after WM_INITDIALOG reaches the map first, through the subclassed
    // window procedure; the dialog manager calls this procedure only from Default, and
    // FALSE then asks it for its standard handling.
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
    dialog->SubclassWindow(hWnd);
    const BOOL result = dialog->OnInitDialog();
    if (dialog->m_centerOnInit)
        dialog->CenterWindow();
    return result;
}
