/* The component entry point: how a shared library offers objects to a host
 * that knows nothing of their types.
 *
 * A component library exports the plain C functions below. The host creates
 * an object by its program identifier, invokes methods by dispatch id with
 * string arguments and receives a string result that it hands back to the
 * library to free. Booleans travel as "1" and "0"; a method without a result
 * leaves the result pointer null. Nothing of either program's types crosses
 * this boundary, so a component may be built by anyone against this header.
 *
 * The host finds a library through the profile section "Components"
 * (program identifier = library path), written when the library is
 * registered, and falls back to the library installed beside the program. */
#ifndef LINTROVA_PLATFORM_COMPONENT_ABI_H
#define LINTROVA_PLATFORM_COMPONENT_ABI_H

#ifdef __cplusplus
extern "C" {
#endif

/* Raised when the functions below change in a way old hosts cannot use. */
#define LINTROVA_COMPONENT_ABI_VERSION 1

/* Results of lintrova_component_invoke. */
#define LINTROVA_COMPONENT_OK 0
#define LINTROVA_COMPONENT_UNKNOWN_METHOD 1
#define LINTROVA_COMPONENT_BAD_ARGUMENT_COUNT 2
#define LINTROVA_COMPONENT_FAILED 3

/* Self-registration results: the library or its identifiers could not be
 * read, or the registration could not be written. */
#define LINTROVA_COMPONENT_REGISTER_OK 0
#define LINTROVA_COMPONENT_REGISTER_LIBRARY_ERROR 0x80040200
#define LINTROVA_COMPONENT_REGISTER_CLASS_ERROR 0x80040201

typedef struct LintrovaComponentObject LintrovaComponentObject;

/* The ABI version the library was built with. */
typedef int (*LintrovaComponentAbiVersionFn)(void);
/* The program identifiers the library creates, each NUL-terminated, the
 * list ended by an empty string; owned by the library. */
typedef const char* (*LintrovaComponentProgramIdsFn)(void);
/* Null for an unknown identifier. */
typedef LintrovaComponentObject* (*LintrovaComponentCreateFn)(const char* programId);
typedef void (*LintrovaComponentDestroyFn)(LintrovaComponentObject* object);
/* `result` receives a string the caller frees with the library's free
 * function, or null for a method without a result. On a result other than
 * LINTROVA_COMPONENT_OK, `result` may hold a text saying what went wrong. */
typedef int (*LintrovaComponentInvokeFn)(LintrovaComponentObject* object, int dispatchId, int argumentCount,
                                         const char* const* arguments, char** result);
typedef void (*LintrovaComponentFreeStringFn)(char* text);

/* The exported names. */
#define LINTROVA_COMPONENT_ABI_VERSION_SYMBOL "lintrova_component_abi_version"
#define LINTROVA_COMPONENT_PROGRAM_IDS_SYMBOL "lintrova_component_program_ids"
#define LINTROVA_COMPONENT_CREATE_SYMBOL "lintrova_component_create"
#define LINTROVA_COMPONENT_DESTROY_SYMBOL "lintrova_component_destroy"
#define LINTROVA_COMPONENT_INVOKE_SYMBOL "lintrova_component_invoke"
#define LINTROVA_COMPONENT_FREE_STRING_SYMBOL "lintrova_component_free_string"

#ifdef __cplusplus
}
#endif

#endif /* LINTROVA_PLATFORM_COMPONENT_ABI_H */
