// Declarations of the Foundation API the macOS back end uses, written from the public
// documentation for the Linux compile check. Not a framework header: only what is called.
// Availability and nullability are Apple's, as its SDK headers declare them.
#pragma once
#import <objc/objc.h>
#include <stddef.h>

// As the platform defines them: boxable YES and NO, and a nil that is a null pointer.
#undef YES
#undef NO
#undef nil
// Clang boxes @YES through NSNumber's numberWithBool:, so that method has to stay declared below
// even where no source names it.
#define YES __objc_yes
#define NO __objc_no
#define nil nullptr
#include <stdint.h>

#import <CoreFoundation/CoreFoundation.h>

typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef double CGFloat;
#define CGFLOAT_MAX 1.79769313486231570815e+308

// Written after typedef, this names the enum with a fixed underlying type, ends that typedef, then
// reopens the enum for the braces that follow. NS_ENUM(NSInteger, T){A} after typedef gives
// "typedef enum T : NSInteger T; enum T : NSInteger {A}".
#define NS_ENUM(_type, _name) enum _name : _type _name; enum _name : _type
// Unlike NS_ENUM, the name becomes a plain integer type and the constants go in an unnamed enum.
// C++ would otherwise refuse to turn an OR of two flags back into the enum type without a cast.
#define NS_OPTIONS(_type, _name) _type _name; enum : _type
// Availability as clang reads it for an Apple target: a call of a later API outside an
// @available check, or a method that does not carry the same mark, fails the check.
#define VANTORO_AVAILABILITY_macos(v) availability(macos, introduced = v)
#define VANTORO_AVAILABILITY_ios(v) availability(ios, introduced = v)
// Expands to its third argument, which is how API_AVAILABLE counts platforms. With macos(10.6)
// alone the third argument is VANTORO_AVAILABLE_1; with macos and ios given it is
// VANTORO_AVAILABLE_2. A third platform would itself land in that slot, so the macros handle at
// most two.
#define VANTORO_AVAILABLE_PICK(a, b, name, ...) name
// Pasting joins the prefix only to the first token of the argument: macos(10.6) becomes
// VANTORO_AVAILABILITY_macos(10.6), which is then expanded as a macro call. Each platform name
// used therefore needs its own VANTORO_AVAILABILITY_ macro.
#define VANTORO_AVAILABLE_1(a) __attribute__((VANTORO_AVAILABILITY_##a))
#define VANTORO_AVAILABLE_2(a, b) __attribute__((VANTORO_AVAILABILITY_##a, VANTORO_AVAILABILITY_##b))
#define API_AVAILABLE(...) VANTORO_AVAILABLE_PICK(__VA_ARGS__, VANTORO_AVAILABLE_2, VANTORO_AVAILABLE_1)(__VA_ARGS__)
#define VANTORO_DEPRECATION_macos(from, to) availability(macos, introduced = from, deprecated = to)
// The message is dropped; only the platform's version pair reaches the attribute, through the same
// pasting as above.
#define API_DEPRECATED(message, platform) __attribute__((VANTORO_DEPRECATION_##platform))
// Given as the "to" version, it lies above real macOS releases, so the API is marked without a
// deprecation warning.
#define API_TO_BE_DEPRECATED 100000
#define NS_ASSUME_NONNULL_BEGIN _Pragma("clang assume_nonnull begin")
#define NS_ASSUME_NONNULL_END _Pragma("clang assume_nonnull end")
#define NS_SWIFT_UI_ACTOR

typedef struct CGPoint { CGFloat x, y; } CGPoint;
typedef struct CGSize { CGFloat width, height; } CGSize;
typedef struct CGRect { CGPoint origin; CGSize size; } CGRect;
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;
// The brace form NSRect{...} is C++ syntax, so the header compiles as Objective-C++ but not as
// plain Objective-C.
static inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return NSRect{{x, y}, {w, h}}; }
static inline NSSize NSMakeSize(CGFloat w, CGFloat h) { return NSSize{w, h}; }
extern const NSPoint NSZeroPoint;

@class NSString, NSArray, NSDictionary, NSEnumerator, NSURL, NSData, NSError;

NS_ASSUME_NONNULL_BEGIN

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
- (void)setValue:(nullable id)value forKey:(NSString*)key;
@end

typedef struct {
    // A for-in loop is compiled against this layout, so the order and sizes of the members must
    // stay as they are. The loop starts with state at zero, reads each batch through itemsPtr, and
    // watches the value behind mutationsPtr to detect a collection changed during the loop. It
    // ends when countByEnumeratingWithState:objects:count: returns 0.
    unsigned long state;
    id __unsafe_unretained _Nullable* _Nullable itemsPtr;
    unsigned long* _Nullable mutationsPtr;
    unsigned long extra[5];
} NSFastEnumerationState;

@protocol NSFastEnumeration
- (NSUInteger)countByEnumeratingWithState:(NSFastEnumerationState*)state
                                  objects:(id __unsafe_unretained _Nullable[_Nonnull])buffer
                                    count:(NSUInteger)len;
@end

@protocol NSCopying
@end

typedef NSUInteger NSStringEncoding;
enum : NSStringEncoding { NSUTF8StringEncoding = 4 };

@interface NSString : NSObject <NSCopying>
+ (nullable instancetype)stringWithUTF8String:(const char*)nullTerminatedCString;
- (nullable instancetype)initWithBytes:(const void*)bytes length:(NSUInteger)len encoding:(NSStringEncoding)encoding;
- (nullable NSData*)dataUsingEncoding:(NSStringEncoding)encoding;
- (BOOL)isEqualToString:(NSString*)aString;
// Counts UTF-16 units, not UTF-8 bytes: "é" as one code point has length 1 but takes 2 bytes in
// UTF-8. A byte count has to come from the data that dataUsingEncoding: returns.
@property(readonly) NSUInteger length;
@end

@interface NSNumber : NSObject
+ (NSNumber*)numberWithBool:(BOOL)value;
@end

@interface NSData : NSObject
+ (instancetype)dataWithBytes:(nullable const void*)bytes length:(NSUInteger)length;
// Points into the NSData object, so it is valid only while that object lives. Bytes needed for
// longer must be copied.
@property(readonly) const void* bytes;
@property(readonly) NSUInteger length;
@end

@interface NSArray<__covariant ObjectType> : NSObject <NSFastEnumeration>
+ (instancetype)arrayWithObjects:(const ObjectType _Nonnull[_Nonnull])objects count:(NSUInteger)cnt;
// Nil for an empty array, so no count check is needed first.
@property(nullable, readonly) ObjectType firstObject API_AVAILABLE(macos(10.6));
@end

@interface NSDictionary<__covariant KeyType, __covariant ObjectType> : NSObject <NSFastEnumeration, NSCopying>
+ (instancetype)dictionaryWithObjects:(const ObjectType _Nonnull[_Nullable])objects
                              forKeys:(const KeyType _Nonnull[_Nullable])keys
                                count:(NSUInteger)cnt;
- (nullable ObjectType)objectForKeyedSubscript:(KeyType)key API_AVAILABLE(macos(10.8));
@end

@interface NSMutableDictionary<KeyType, ObjectType> : NSDictionary<KeyType, ObjectType>
+ (instancetype)dictionary;
- (void)setObject:(nullable ObjectType)obj forKeyedSubscript:(KeyType)key API_AVAILABLE(macos(10.8));
@end

API_AVAILABLE(macos(10.0))
@interface NSAttributedString : NSObject
- (instancetype)initWithString:(NSString*)str;
@end

@interface NSURL : NSObject
+ (nullable instancetype)URLWithString:(NSString*)URLString;
+ (NSURL*)fileURLWithPath:(NSString*)path isDirectory:(BOOL)isDir API_AVAILABLE(macos(10.5));
@property(nullable, readonly, copy) NSString* absoluteString;
@property(nullable, readonly, copy) NSString* path;
@end

@interface NSInputStream : NSObject
- (void)open;
- (void)close;
- (NSInteger)read:(uint8_t*)buffer maxLength:(NSUInteger)len;
@end

API_AVAILABLE(macos(10.2))
@interface NSURLRequest : NSObject
+ (instancetype)requestWithURL:(NSURL*)URL;
@property(nullable, readonly, copy) NSURL* URL;
@property(nullable, readonly, copy) NSString* HTTPMethod;
@property(nullable, readonly, copy) NSDictionary<NSString*, NSString*>* allHTTPHeaderFields;
@property(nullable, readonly, copy) NSData* HTTPBody;
// A request carries its body either here or in HTTPBody, so a reader has to look at both. The
// stream must be opened before reading; read:maxLength: returns the number of bytes, 0 at the end
// and a negative value on error.
@property(nullable, readonly, strong) NSInputStream* HTTPBodyStream;
@end

API_AVAILABLE(macos(10.2))
@interface NSURLResponse : NSObject
@property(readonly) long long expectedContentLength;
@end

@interface NSHTTPURLResponse : NSURLResponse
- (nullable instancetype)initWithURL:(NSURL*)url
                          statusCode:(NSInteger)statusCode
                         HTTPVersion:(nullable NSString*)HTTPVersion
                        headerFields:(nullable NSDictionary<NSString*, NSString*>*)headerFields
    API_AVAILABLE(macos(10.7));
- (nullable NSString*)valueForHTTPHeaderField:(NSString*)field API_AVAILABLE(macos(10.15));
@end

API_AVAILABLE(macos(10.9))
@interface NSProgress : NSObject
@property int64_t totalUnitCount;
// Measured against totalUnitCount: 50 of 200 is a quarter. A negative value in either means the
// amount is unknown, so no ratio should be taken then.
@property int64_t completedUnitCount;
@end

API_AVAILABLE(macos(10.11))
@protocol NSProgressReporting <NSObject>
@property(readonly) NSProgress* progress;
@end

@interface NSError : NSObject
+ (instancetype)errorWithDomain:(NSString*)domain code:(NSInteger)code userInfo:(nullable NSDictionary*)dict;
@property(readonly, copy) NSString* domain;
// Meaningful only together with domain, since different domains may reuse a number.
// NSURLErrorCancelled, -999, applies to NSURLErrorDomain.
@property(readonly) NSInteger code;
@property(readonly, copy) NSString* localizedDescription;
@end

enum : NSInteger { NSURLErrorCancelled = -999, NSURLErrorCannotConnectToHost = -1004 };

typedef NS_ENUM(NSUInteger, NSSearchPathDirectory){NSDownloadsDirectory API_AVAILABLE(macos(10.5)) = 15};
typedef NS_OPTIONS(NSUInteger, NSSearchPathDomainMask){NSUserDomainMask = 1};

@interface NSFileManager : NSObject
@property(class, readonly, strong) NSFileManager* defaultManager;
- (NSArray<NSURL*>*)URLsForDirectory:(NSSearchPathDirectory)directory
                           inDomains:(NSSearchPathDomainMask)domainMask API_AVAILABLE(macos(10.6));
@end

@interface NSException : NSObject
@end

@interface NSNotification : NSObject
@end

@interface NSThread : NSObject
@property(class, readonly) BOOL isMainThread API_AVAILABLE(macos(10.5));
@end

typedef double NSTimeInterval;

// The run loop keeps a scheduled timer alive, and the timer keeps its block and whatever that
// captures. A repeating timer goes on until invalidate, which must be sent from the thread that
// scheduled it.
@interface NSTimer : NSObject
+ (NSTimer*)scheduledTimerWithTimeInterval:(NSTimeInterval)interval
                                   repeats:(BOOL)repeats
                                     block:(void (^)(NSTimer* timer))block API_AVAILABLE(macos(10.12));
- (void)invalidate;
@end

@protocol NSUserActivityRestoring <NSObject>
@end

API_AVAILABLE(macos(10.10))
@interface NSUserActivity : NSObject
@property(readonly, copy) NSString* activityType;
// Nil is possible, so the value needs a check even when activityType equals
// NSUserActivityTypeBrowsingWeb.
@property(nullable, copy) NSURL* webpageURL;
@end
extern NSString* const NSUserActivityTypeBrowsingWeb;

#ifdef __cplusplus
extern "C" {
#endif
SEL NSSelectorFromString(NSString* aSelectorName);
extern NSString* const NSURLErrorDomain;
#ifdef __cplusplus
}
#endif

NS_ASSUME_NONNULL_END
