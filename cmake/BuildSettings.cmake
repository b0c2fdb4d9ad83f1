# Settings given to the application at build time. Change them with -D<NAME>=<value>.
set(EXH_BASE_URL "https://exh.example.com/" CACHE STRING "Back-end base address, ending in /")
set(EXH_APP_VERSION "1.6.0" CACHE STRING "Application version sent in Exh-Agent")
set(EXH_BUILD_NUMBER "25" CACHE STRING "Build number sent in Exh-Agent")
set(EXH_CIPHER_KEY "6B3A1F9E2C7D4E8A0B5F3C1D9E7A2B64" CACHE STRING "Credential cipher key, 32 hex digits")
set(EXH_CIPHER_IV "0F4C8E2A6D1B9F3E7C5A0D2B8E4F6A19" CACHE STRING "Credential cipher initialisation vector, 32 hex digits")
set(EXH_IM_APP_KEY "kiv#exhibition" CACHE STRING "Instant-messaging application key")
set(EXH_PUSH_CERT_NAME "exhibition_prod" CACHE STRING "Push certificate name")
set(EXH_BAAS_APP_ID "exh-baas-app" CACHE STRING "Back-end-as-a-service application id")
set(EXH_BAAS_CLIENT_KEY "exh-baas-client-key" CACHE STRING "Back-end-as-a-service client key")
set(EXH_LOCATION_KEY "exh-location-key" CACHE STRING "Location service key")
set(EXH_IM_SERVER "" CACHE STRING "Chat server: empty for the embedded service, or xmpp://HOST[:PORT]")
set(EXH_IM_DOMAIN "" CACHE STRING "Chat server's XMPP domain (default: the host of EXH_IM_SERVER)")
set(EXH_IM_CA "" CACHE STRING "Extra trusted CA certificate file (PEM) for the chat server")
set(EXH_IM_REGISTER "0" CACHE STRING "1: register chat accounts in-band at first login (demo servers only)")

include(${CMAKE_CURRENT_LIST_DIR}/CheckSettings.cmake)
exh_check_settings()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildConfig.h.in
               ${CMAKE_BINARY_DIR}/generated/exh/BuildConfig.h @ONLY)
