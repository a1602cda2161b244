"""What the local test servers share: request reading, replies, faults, configuration and the HTTP frame."""
