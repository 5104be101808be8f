/*
 * Joins scheme, host and, only when one is set, port into an origin.
 */
#include "config/dev_server.hpp"

namespace shell {

std::string dev_server_origin(const Url& dev_url) {
  std::string origin = dev_url.scheme + "://" + dev_url.host;
  if (dev_url.port) origin += ":" + std::to_string(*dev_url.port);
  return origin;
}

}  // namespace shell
