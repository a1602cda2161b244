"""Local stand-in for an organisation's server, for tests and the demo run."""
