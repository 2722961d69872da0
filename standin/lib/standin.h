#pragma once

// Stand-ins for the outside services, run on 127.0.0.1 by the tests and the demo.
namespace standin {}
