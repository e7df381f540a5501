// CPWebHost: the web view of the start dialog on WebKitGTK. CreateBrowser embeds a web view that
// fills the dialog's web area and navigates it to SplashPageAddress; the view then shows that page
// and what the page loads into itself (WebNavigation): links the player clicks open in the default
// browser through the shell, never inside the view, and no downloads, new windows or context menu
// are offered. The view draws without the engine's hardware acceleration: on an X display with no
// compositor its accelerated drawing left the parts another window had covered unpainted.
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
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer);
    void DecideNavigation(WebKitPolicyDecision* decision, bool newWindow);
    void DecideResponse(WebKitResponsePolicyDecision* decision);

    GtkWidget* m_browser = nullptr;
    // The page as the view names it (an address normalised by WebKit).
    std::string m_pageAddress;
    // The view's last load failed (a refused one among them): it finished no page.
    bool m_loadFailed = false;
};
