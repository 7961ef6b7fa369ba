// Declarations of the WebKit API the macOS back end uses, written from the public
// documentation for the Linux compile check. Not a framework header: only what is called.
// Availability and nullability are Apple's, as its SDK headers declare them.
// The delegate methods the back end implements are @required here (see AppKit.h).
#pragma once
#import <AppKit/AppKit.h>

// The protocols below name these classes before their interfaces appear; WKWebView, for one, is
// declared last because it refers to both delegate protocols.
@class WKWebView, WKWebViewConfiguration, WKFrameInfo, WKNavigation, WKDownload, WKUserContentController;

NS_ASSUME_NONNULL_BEGIN

API_AVAILABLE(macos(10.11))
@interface WKWebsiteDataStore : NSObject
+ (WKWebsiteDataStore*)defaultDataStore;
+ (WKWebsiteDataStore*)nonPersistentDataStore;
@end

API_AVAILABLE(macos(10.15))
@interface WKWebpagePreferences : NSObject
@property BOOL allowsContentJavaScript API_AVAILABLE(macos(11.0));
@end

API_AVAILABLE(macos(10.10))
@interface WKPreferences : NSObject
@property BOOL tabFocusesLinks API_AVAILABLE(macos(10.12.4));
@property(getter=isElementFullscreenEnabled) BOOL elementFullscreenEnabled API_AVAILABLE(macos(12.3));
@end

typedef NS_ENUM(NSInteger, WKUserScriptInjectionTime){
    // Runs once the document element exists but before the rest of the document loads, so such a
    // script goes ahead of the page's own scripts. AtDocumentEnd runs after the document has
    // loaded, though subresources may still be loading.
    WKUserScriptInjectionTimeAtDocumentStart = 0,
    WKUserScriptInjectionTimeAtDocumentEnd = 1,
};

API_AVAILABLE(macos(10.10))
@interface WKUserScript : NSObject
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
@end

API_AVAILABLE(macos(10.10))
@interface WKFrameInfo : NSObject
@property(readonly, getter=isMainFrame) BOOL mainFrame;
@property(readonly, copy) NSURLRequest* request;
@end

API_AVAILABLE(macos(10.10))
@interface WKScriptMessage : NSObject
@property(readonly, copy) id body;
// Identifies the frame that posted. Subframes can reach a message handler too, so a receiver that
// serves only the top page has to test mainFrame. The body is a bare id whose class depends on the
// JavaScript value sent, so check it with isKindOfClass: before use.
@property(readonly, copy) WKFrameInfo* frameInfo;
@end

@protocol WKScriptMessageHandler <NSObject>
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message;
@end

API_AVAILABLE(macos(10.10))
@interface WKUserContentController : NSObject
- (void)addUserScript:(WKUserScript*)userScript;
- (void)addScriptMessageHandler:(id<WKScriptMessageHandler>)scriptMessageHandler name:(NSString*)name;
- (void)removeScriptMessageHandlerForName:(NSString*)name;
@end

API_AVAILABLE(macos(10.13))
@protocol WKURLSchemeTask <NSObject>
@property(readonly, copy) NSURLRequest* request;
- (void)didReceiveResponse:(NSURLResponse*)response;
- (void)didReceiveData:(NSData*)data;
- (void)didFinish;
- (void)didFailWithError:(NSError*)error;
// A task expects one order: didReceiveResponse:, then didReceiveData: as often as needed, then
// didFinish or didFailWithError:. WebKit raises an exception for calls out of order, after the
// end, or after the handler was told to stop the task. Code that answers later must therefore
// remember which tasks were stopped.
@end

API_AVAILABLE(macos(10.13))
@protocol WKURLSchemeHandler <NSObject>
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
@end

typedef NS_OPTIONS(NSUInteger, WKAudiovisualMediaTypes){
    // None asks for no user gesture before playback. All sets every bit, so it covers each media
    // type.
    WKAudiovisualMediaTypeNone = 0,
    WKAudiovisualMediaTypeAll = ~(NSUInteger)0,
} API_AVAILABLE(macos(10.12));

// Fill it in before creating the web view, which takes a copy: replacing a property on the
// original afterwards does not reach the view. setURLSchemeHandler:forURLScheme: raises an
// exception for a scheme WebKit handles itself, such as https, and for one that already has a
// handler.
API_AVAILABLE(macos(10.10))
@interface WKWebViewConfiguration : NSObject
@property(strong) WKWebsiteDataStore* websiteDataStore API_AVAILABLE(macos(10.11));
// The controller holds its script message handlers strongly. A handler that also owns the web view
// forms a retain cycle, which lasts until removeScriptMessageHandlerForName: is called.
@property(strong) WKUserContentController* userContentController;
@property(strong) WKPreferences* preferences;
// Assigning nil restores the default, and reading does not give nil. The setter copies, so changes
// made to a preferences object after assigning it have no effect here.
@property(null_resettable, copy) WKWebpagePreferences* defaultWebpagePreferences API_AVAILABLE(macos(10.15));
@property WKAudiovisualMediaTypes mediaTypesRequiringUserActionForPlayback API_AVAILABLE(macos(10.12));
- (void)setURLSchemeHandler:(nullable id<WKURLSchemeHandler>)urlSchemeHandler
               forURLScheme:(NSString*)urlScheme API_AVAILABLE(macos(10.13));
@end

API_AVAILABLE(macos(10.10))
@interface WKNavigation : NSObject
@end

API_AVAILABLE(macos(10.10))
@interface WKNavigationAction : NSObject
@property(readonly, copy) NSURLRequest* request;
// Newer than the class itself, so on systems before 11.3 it cannot be asked. The matching Download
// policy arrived in the same release.
@property(readonly) BOOL shouldPerformDownload API_AVAILABLE(macos(11.3));
@end

API_AVAILABLE(macos(10.10))
@interface WKNavigationResponse : NSObject
@property(readonly) BOOL canShowMIMEType;
@end

typedef NS_ENUM(NSInteger, WKNavigationActionPolicy){
    // The decision handler that takes this value must be called exactly once, now or later; WebKit
    // raises an exception if it is dropped uncalled or called twice. Choosing Download turns the
    // navigation into a WKDownload, handed over through didBecomeDownload:.
    WKNavigationActionPolicyCancel = 0,
    WKNavigationActionPolicyAllow = 1,
    WKNavigationActionPolicyDownload API_AVAILABLE(macos(11.3)) = 2,
};

// Decided once the response headers are known, so canShowMIMEType can steer the choice: content
// the view cannot show may be sent to Download instead of Allow.
typedef NS_ENUM(NSInteger, WKNavigationResponsePolicy){
    WKNavigationResponsePolicyCancel = 0,
    WKNavigationResponsePolicyAllow = 1,
    WKNavigationResponsePolicyDownload API_AVAILABLE(macos(11.3)) = 2,
};

// The destination handler takes a file URL where nothing exists yet, since a download does not
// overwrite a file, or nil to cancel. Each download ends in either downloadDidFinish: or the
// failure method.
@protocol WKDownloadDelegate <NSObject>
- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler;
- (void)downloadDidFinish:(WKDownload*)download;
- (void)download:(WKDownload*)download didFailWithError:(NSError*)error resumeData:(NSData* _Nullable)resumeData;
@end

API_AVAILABLE(macos(11.3))
@interface WKDownload : NSObject <NSProgressReporting>
@property(nullable, readonly) NSURLRequest* originalRequest;
// Weak, so something else must keep the delegate alive for the whole download. The
// didBecomeDownload: callbacks are the place to set it, as they are where the download object is
// handed over.
@property(weak) id<WKDownloadDelegate> delegate;
@end

@protocol WKNavigationDelegate <NSObject>
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3));
- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3));
- (void)webView:(WKWebView*)webView didCommitNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView didFinishNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView API_AVAILABLE(macos(10.11));
@end

API_AVAILABLE(macos(10.10))
@interface WKWindowFeatures : NSObject
@end

API_AVAILABLE(macos(10.12))
@interface WKOpenPanelParameters : NSObject
@property(readonly) BOOL allowsMultipleSelection;
// Needs 10.13.4 while the open panel callback exists from 10.12, so that callback has to check the
// version before reading it.
@property(readonly) BOOL allowsDirectories API_AVAILABLE(macos(10.13.4));
@end

API_AVAILABLE(macos(10.11))
@interface WKSecurityOrigin : NSObject
@end

typedef NS_ENUM(NSInteger, WKMediaCaptureType){
    // Plain values, not bits: camera with microphone is 2, not 0 | 1. Compare with equality and
    // treat the combined case separately.
    WKMediaCaptureTypeCamera = 0,
    WKMediaCaptureTypeMicrophone = 1,
    WKMediaCaptureTypeCameraAndMicrophone = 2,
} API_AVAILABLE(macos(12.0));

typedef NS_ENUM(NSInteger, WKPermissionDecision){
    // Prompt leaves the question to the user; the other two settle it without asking.
    WKPermissionDecisionPrompt = 0,
    WKPermissionDecisionGrant = 1,
    WKPermissionDecisionDeny = 2,
} API_AVAILABLE(macos(12.0));

// Returning nil from createWebViewWithConfiguration: opens no new view. A returned view must have
// been created with the configuration passed in, or WebKit raises an exception. The open panel and
// media capture callbacks must call their handlers even on refusal, with nil URLs or Deny.
@protocol WKUIDelegate <NSObject>
- (nullable WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures;
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* _Nullable URLs))completionHandler API_AVAILABLE(macos(10.12));
- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision decision))decisionHandler
    API_AVAILABLE(macos(12.0));
@end

API_AVAILABLE(macos(10.10))
@interface WKWebView : NSView
- (instancetype)initWithFrame:(NSRect)frame configuration:(WKWebViewConfiguration*)configuration;
// Returns a copy, so setting a property on the result does not change the view. Objects shared by
// the copies, such as userContentController, still act on it.
@property(readonly, copy) WKWebViewConfiguration* configuration;
// Both delegates are weak, so the view does not keep them alive. Once their owner lets go, the
// properties become nil and the callbacks stop.
@property(nullable, weak) id<WKNavigationDelegate> navigationDelegate;
@property(nullable, weak) id<WKUIDelegate> UIDelegate;
@property BOOL allowsBackForwardNavigationGestures;
@property BOOL allowsLinkPreview API_AVAILABLE(macos(10.11));
@property(nullable, readonly, copy) NSURL* URL;
- (nullable WKNavigation*)loadRequest:(NSURLRequest*)request;
- (nullable WKNavigation*)reload;
- (void)stopLoading;
- (void)evaluateJavaScript:(NSString*)javaScriptString
         completionHandler:(void (^_Nullable)(id _Nullable result, NSError* _Nullable error))completionHandler;
// evaluateJavaScript:completionHandler: returns before the script has run, and its handler is
// called later on the main thread. An error arrives with a nil result, but a nil result alone may
// just mean the script produced no value.
@end

NS_ASSUME_NONNULL_END
