// Declarations of the Foundation API the macOS back end uses, written from the public
// documentation for the Linux compile check. Not a framework header: only what is called.
#pragma once
#import <objc/objc.h>
#include <stddef.h>

// As the platform defines them: boxable YES and NO, and a nil that is a null pointer.
#undef YES
#undef NO
#undef nil
// Clang compiles @YES into numberWithBool:, and @[...] and @{...} into arrayWithObjects:count: and
// dictionaryWithObjects:forKeys:count:. Those methods must stay declared below even where no
// source calls them by name.
#define YES __objc_yes
#define NO __objc_no
#define nil nullptr
#include <stdint.h>

#import <CoreFoundation/CoreFoundation.h>

typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef double CGFloat;
#define CGFLOAT_MAX 1.79769313486231570815e+308

// The typedef in front of a use covers only the first half, and the braces after it belong to the
// second. The result is a distinct type, so in C++ a bare integer does not convert to it silently.
#define NS_ENUM(_type, _name) enum _name : _type _name; enum _name : _type
// Here the name is a plain integer type and the enum is anonymous, so flags combine without a
// cast: NSWindowStyleMaskTitled | NSWindowStyleMaskClosable is 3 and still fits an
// NSWindowStyleMask.
#define NS_OPTIONS(_type, _name) _type _name; enum : _type
// Expands to nothing, so this check accepts a call to a newer API that has no @available guard;
// only a build against Apple's SDK can warn about it.
#define API_AVAILABLE(...)
#define NS_SWIFT_UI_ACTOR

typedef struct CGPoint { CGFloat x, y; } CGPoint;
typedef struct CGSize { CGFloat width, height; } CGSize;
typedef struct CGRect { CGPoint origin; CGSize size; } CGRect;
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;
// The braces after the type name are C++ syntax, so sources that import this header have to be
// Objective-C++.
static inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return NSRect{{x, y}, {w, h}}; }
static inline NSSize NSMakeSize(CGFloat w, CGFloat h) { return NSSize{w, h}; }
extern const NSPoint NSZeroPoint;

@class NSString, NSArray, NSDictionary, NSEnumerator, NSURL, NSData, NSError;

// A protocol and a class may share a name. Delegate protocols inherit this one so that
// respondsToSelector: and isEqual: can be called on a value typed only as id<...>.
@protocol NSObject
- (BOOL)isEqual:(id)object;
- (BOOL)isKindOfClass:(Class)aClass;
- (BOOL)respondsToSelector:(SEL)aSelector;
- (NSString*)description;
@end

__attribute__((objc_root_class))
@interface NSObject <NSObject> {
    Class isa;
}
+ (instancetype)alloc;
+ (instancetype)new;
+ (Class)class;
+ (BOOL)instancesRespondToSelector:(SEL)aSelector;
- (instancetype)init;
@end

@interface NSObject (NSKeyValueCoding)
- (void)setValue:(id)value forKey:(NSString*)key;
@end

typedef struct {
    // Clang generates code for every for-in loop that reads this struct directly, so field order
    // and types must stay as they are. Each call returns the size of the next batch and zero ends
    // the loop: 40 items through a 16-slot buffer come as 16, 16, 8, 0.
    unsigned long state;
    id __unsafe_unretained* itemsPtr;
    // The loop compares the value behind this pointer between items and raises if the collection
    // was changed meanwhile.
    unsigned long* mutationsPtr;
    unsigned long extra[5];
} NSFastEnumerationState;

@protocol NSFastEnumeration
- (NSUInteger)countByEnumeratingWithState:(NSFastEnumerationState*)state
                                  objects:(id __unsafe_unretained[])buffer
                                    count:(NSUInteger)len;
@end

@protocol NSCopying
@end

typedef NSUInteger NSStringEncoding;
enum : NSStringEncoding { NSUTF8StringEncoding = 4 };

// NSCopying is listed because Clang expects the keys of a dictionary literal to conform to it.
@interface NSString : NSObject <NSCopying>
+ (instancetype)stringWithUTF8String:(const char*)nullTerminatedCString;
- (instancetype)initWithBytes:(const void*)bytes length:(NSUInteger)len encoding:(NSStringEncoding)encoding;
- (NSData*)dataUsingEncoding:(NSStringEncoding)encoding;
- (BOOL)isEqualToString:(NSString*)aString;
// Counts UTF-16 units, not bytes: "é" is 1 here but 2 bytes in UTF-8. Byte lengths come from the
// NSData that dataUsingEncoding: returns.
@property(readonly) NSUInteger length;
@end

@interface NSNumber : NSObject
+ (NSNumber*)numberWithBool:(BOOL)value;
@end

@interface NSData : NSObject
+ (instancetype)dataWithBytes:(const void*)bytes length:(NSUInteger)length;
// Not null-terminated and valid only while the data object lives, so readers pass length along
// with it.
@property(readonly) const void* bytes;
@property(readonly) NSUInteger length;
@end

@interface NSArray<__covariant ObjectType> : NSObject <NSFastEnumeration>
+ (instancetype)arrayWithObjects:(const ObjectType __unsafe_unretained[])objects count:(NSUInteger)cnt;
// Nil for an empty array, where indexing would raise.
@property(readonly) ObjectType firstObject;
@end

@interface NSDictionary<__covariant KeyType, __covariant ObjectType> : NSObject <NSFastEnumeration, NSCopying>
+ (instancetype)dictionaryWithObjects:(const ObjectType __unsafe_unretained[])objects
                              forKeys:(const KeyType __unsafe_unretained[])keys
                                count:(NSUInteger)cnt;
- (ObjectType)objectForKeyedSubscript:(KeyType)key;
@end

@interface NSMutableDictionary<KeyType, ObjectType> : NSDictionary<KeyType, ObjectType>
+ (instancetype)dictionary;
- (void)setObject:(ObjectType)obj forKeyedSubscript:(KeyType)key;
@end

@interface NSAttributedString : NSObject
- (instancetype)initWithString:(NSString*)str;
@end

@interface NSURL : NSObject
+ (instancetype)URLWithString:(NSString*)URLString;
+ (NSURL*)fileURLWithPath:(NSString*)path isDirectory:(BOOL)isDir;
@property(readonly, copy) NSString* absoluteString;
@property(readonly, copy) NSString* path;
@end

@interface NSInputStream : NSObject
- (void)open;
- (void)close;
- (NSInteger)read:(uint8_t*)buffer maxLength:(NSUInteger)len;
@end

@interface NSURLRequest : NSObject
+ (instancetype)requestWithURL:(NSURL*)URL;
@property(readonly, copy) NSURL* URL;
@property(readonly, copy) NSString* HTTPMethod;
@property(readonly, copy) NSDictionary<NSString*, NSString*>* allHTTPHeaderFields;
@property(readonly, copy) NSData* HTTPBody;
// A request carries its body either here or in HTTPBody, so a reader has to try both. Open the
// stream, read until 0 (the end) or a negative result (an error), then close it; one read may
// return less than was asked for.
@property(readonly, strong) NSInputStream* HTTPBodyStream;
@end

@interface NSURLResponse : NSObject
@property(readonly) long long expectedContentLength;
@end

@interface NSHTTPURLResponse : NSURLResponse
- (instancetype)initWithURL:(NSURL*)url
                 statusCode:(NSInteger)statusCode
                HTTPVersion:(NSString*)HTTPVersion
               headerFields:(NSDictionary<NSString*, NSString*>*)headerFields;
- (NSString* _Nullable)valueForHTTPHeaderField:(NSString*)field API_AVAILABLE(macos(10.15));
@end

API_AVAILABLE(macos(10.9))
@interface NSProgress : NSObject
@property int64_t totalUnitCount;
// Check that the total is above zero before dividing, as an unknown length gives no usable one;
// 512 of 2048 is 25 percent.
@property int64_t completedUnitCount;
@end

API_AVAILABLE(macos(10.11))
@protocol NSProgressReporting <NSObject>
@property(readonly) NSProgress* progress;
@end

@interface NSError : NSObject
+ (instancetype)errorWithDomain:(NSString*)domain code:(NSInteger)code userInfo:(NSDictionary*)dict;
@property(readonly, copy) NSString* domain;
// Codes are unique only within their domain, so compare domain with NSURLErrorDomain before
// reading -999 as a cancelled load.
@property(readonly) NSInteger code;
@property(readonly, copy) NSString* localizedDescription;
@end

enum : NSInteger { NSURLErrorCancelled = -999, NSURLErrorCannotConnectToHost = -1004 };

typedef NS_ENUM(NSUInteger, NSSearchPathDirectory){NSDownloadsDirectory = 15};
typedef NS_OPTIONS(NSUInteger, NSSearchPathDomainMask){NSUserDomainMask = 1};

@interface NSFileManager : NSObject
@property(class, readonly, strong) NSFileManager* defaultManager;
- (NSArray<NSURL*>*)URLsForDirectory:(NSSearchPathDirectory)directory inDomains:(NSSearchPathDomainMask)domainMask;
@end

@interface NSException : NSObject
@end

@interface NSNotification : NSObject
@end

@interface NSThread : NSObject
@property(class, readonly) BOOL isMainThread;
@end

typedef double NSTimeInterval;

// The scheduling method uses the current thread's run loop in its default mode, so the block waits
// while a modal panel or menu tracking runs the loop in another mode. The run loop keeps the timer
// alive until it has fired, if it does not repeat, or until invalidate.
@interface NSTimer : NSObject
+ (NSTimer*)scheduledTimerWithTimeInterval:(NSTimeInterval)interval
                                   repeats:(BOOL)repeats
                                     block:(void (^)(NSTimer* timer))block;
- (void)invalidate;
@end

@protocol NSUserActivityRestoring <NSObject>
@end

@interface NSUserActivity : NSObject
@property(readonly, copy) NSString* activityType;
// Set for browsing activities and nil for others, so check activityType or nil before using it.
@property(copy) NSURL* webpageURL;
@end
extern NSString* const NSUserActivityTypeBrowsingWeb;

#ifdef __cplusplus
extern "C" {
#endif
// Accepts any string and does not tell whether some class implements the selector, so a misspelt
// name shows only at run time; ask respondsToSelector: before sending it.
SEL NSSelectorFromString(NSString* aSelectorName);
extern NSString* const NSURLErrorDomain;
#ifdef __cplusplus
}
#endif
