/*
 * Connects WebKit's signals to the rules in WebNavigation. Each navigation is judged before it
 * loads and each response before it is shown, both against m_pageAddress. The load signals work
 * together through m_loadFailed, so that a failed load is not recorded as a finished page. The
 * static handlers get the host as their user data and pass on to its members.
 */
#include "Launcher/WebHost.h"

#include <cstdlib>
#include <fstream>

#include "Launcher/Launcher.h"
#include "Launcher/LauncherSettings.h"
#include "Launcher/WebNavigation.h"
#include "Platform/Shell.h"

void CPWebHost::CreateBrowser(GtkWidget* parent)
{
    m_browser = webkit_web_view_new();
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(m_browser)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Taken for the decide-policy handler. GLib calls ReleaseHeld when that handler's closure
    // goes, which balances this call.
    AddRef();
    g_signal_connect_data(m_browser, "decide-policy", G_CALLBACK(OnDecidePolicy), this, ReleaseHeld, GConnectFlags(0));
    g_signal_connect(m_browser, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(m_browser, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(m_browser, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
    gtk_container_add(GTK_CONTAINER(parent), m_browser);
    gtk_widget_show(m_browser);
    // With no page the view stays blank and m_pageAddress stays empty, which makes
    // DecideNavigation refuse everything.
    if (SplashPageAddress.empty())
        return;
    WebKitWebView* view = WEBKIT_WEB_VIEW(m_browser);
    // The handlers are connected by now, so the first navigation is judged too. The load only
    // starts here; its decisions come later from the main loop, when m_pageAddress is set.
    webkit_web_view_load_uri(view, SplashPageAddress.c_str());
    // WebKit may spell the address differently from the string it was given, and the later
    // comparisons are exact, so its own spelling is kept.
    const gchar* address = webkit_web_view_get_uri(view);
    m_pageAddress = address ? address : SplashPageAddress;
}

void CPWebHost::Close()
{
    if (!m_browser)
        return;
    GtkWidget* browser = m_browser;
    // Cleared before the destruction, so a second or nested Close finds nothing to do.
    m_browser = nullptr;
    gtk_widget_destroy(browser);
}

void CPWebHost::ReleaseHeld(gpointer self, GClosure*) { static_cast<CPWebHost*>(self)->Release(); }

gboolean CPWebHost::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self)
{
    CPWebHost& host = *static_cast<CPWebHost*>(self);
    // The decision's class depends on the type: responses have their own, while navigations and
    // new windows share the navigation class.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        host.DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    else
        host.DecideNavigation(decision, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
    // TRUE tells WebKit that the decision was made here, so its default handling does not run.
    return TRUE;
}

void CPWebHost::DecideResponse(WebKitResponsePolicyDecision* decision)
{
    SPResponse response;
    response.address = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
    response.mainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
    response.showable = webkit_response_policy_decision_is_mime_type_supported(decision);
    // Ignoring a type the view cannot show drops it instead of turning it into a download.
    if (ShowResponse(response, m_pageAddress))
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
    else
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
}

void CPWebHost::DecideNavigation(WebKitPolicyDecision* decision, bool newWindow)
{
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    SPNavigation navigation;
    navigation.address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    navigation.newWindow = newWindow;
    // Both tests are needed: a link activated by script is no user click and must not open the
    // browser.
    navigation.userClick = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                           webkit_navigation_action_is_user_gesture(action);
    navigation.redirect = webkit_navigation_action_is_redirect(action);
    // The leading :: selects the free function; the member of the same name would hide it.
    switch (::DecideNavigation(navigation, m_pageAddress)) {
    case NavigationVerdict::Load:
        webkit_policy_decision_use(decision);
        return;
    case NavigationVerdict::OpenInBrowser:
        webkit_policy_decision_ignore(decision);
        Platform::Shell::Current().Open(navigation.address, {}, {});
        return;
    case NavigationVerdict::Refuse:
        webkit_policy_decision_ignore(decision);
        return;
    }
}

void CPWebHost::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self)
{
    CPWebHost& host = *static_cast<CPWebHost*>(self);
    // Reset at each start, so one failure does not silence the loads after it.
    if (event == WEBKIT_LOAD_STARTED)
        host.m_loadFailed = false;
    const char* signalFile = std::getenv(kPageLoadedFileVariable);
    // WebKit reports a load as finished after a failure too, hence the check of m_loadFailed.
    if (event != WEBKIT_LOAD_FINISHED || host.m_loadFailed || !signalFile)
        return;
    const gchar* address = webkit_web_view_get_uri(view);
    // The temporary stream closes at the end of the statement, so the line is written out before
    // the handler returns.
    std::ofstream(signalFile, std::ios::app) << (address ? address : "") << '\n';
}

gboolean CPWebHost::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self)
{
    static_cast<CPWebHost*>(self)->m_loadFailed = true;
    // FALSE leaves the failure to WebKit's default handling; only the flag is wanted here.
    return FALSE;
}

gboolean CPWebHost::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    // TRUE keeps the menu from being shown.
    return TRUE;
}
