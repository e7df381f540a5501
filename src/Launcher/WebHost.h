// CPWebHost: the web view of the start dialog on WebKitGTK. CreateBrowser embeds a web view that
// fills the dialog's web area and navigates it to SplashPageAddress; the view then keeps to that
// page (WebNavigation): links the player clicks open in the default browser through the shell,
// never inside the view, and no downloads, new windows or context menu are offered.
//
// The host is reference counted: its creator holds one reference and the view's navigation
// handler holds another, given back when the view is destroyed, so the handler never outlives the
// host. Close destroys the view. When the environment names a file (kPageLoadedFileVariable), the
// address of each page the view has finished loading is appended to it, for the tests.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "Launcher/RefCounted.h"

class CPWebHost final : public CPRefCounted {
public:
    CPWebHost() = default;

    // Embeds the view in the parent container and starts loading the splash page, if any.
    void CreateBrowser(GtkWidget* parent);
    // Destroys the view; nothing is saved.
    void Close();

private:
    ~CPWebHost() override = default;

    static void ReleaseHeld(gpointer self, GClosure*);
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer);
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer);
    void DecideNavigation(WebKitPolicyDecision* decision, bool newWindow);

    GtkWidget* m_browser = nullptr;
    // The page as the view names it (an address normalised by WebKit).
    std::string m_pageAddress;
};
